// A full field, headless: the craft at its fastest fire interval with the
// three enhancement launchers and the six extra cannons, enemies of level 600
// crowding it up to the population cap, damage numbers, explosions and gems
// alive. Prints the cost of one frame (logic and physics, no rendering) with
// 450 enemies and with 150, the same 450 under the lightning chain (all four
// segments lit, damage dropping every frame) and under the laser (the beam
// over the crowd), simulated seconds per wall second, and the memory and
// object count over a 30-minute simulated run of each of the three weapons.
//
//   build/combat_bench [--minutes M] [--rounds R]   (defaults 30 and 5)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "scene/GameScene.h"
#include "platform/physics/Physics.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/ZidanButton.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long currentRssKb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * 4;  // 4 KiB pages
}

// Writes the save a crowded late game would have, loads the scene and
// presses start. `allowance` is the spawner's extra population: 50 gives the
// cap of 450 at this level, -250 a cap of 150.
// The lightning strikes up to four enemies twenty times a second: at the
// damage of the other fields it would thin the crowd it is measured on, so
// its field takes a hundredth of it.
float damageFor(int weapon) { return weapon == 6 ? 360.0f : 36000.0f; }

void setUp(eng::Engine& e, int allowance, int weapon = 1) {
    eng::Store& s = eng::storeOf(e);
    s.setInt("direndengji", 600);
    s.setInt("guaiwushuliang", allowance);
    s.setInt("zhuanshengcishu", 6);   // all six extra cannons
    s.setInt("zhuanshengcishu1", 0);
    s.setInt("wuqi", weapon);
    s.setInt("isqianghua01", 3);      // the three enhancement launchers
    s.setFloat("fashejiange", 0.08f); // the fastest fire interval
    s.setFloat("shuadijiange", 0.02f);
    s.setFloat("shanghai", damageFor(weapon));  // an enemy takes about five hits (five hundred to the chain)
    s.setInt("playzonghp", 900000000);
    s.setInt("playhp", 900000000);
    s.commit();
    scene::registerGameScene(e);
    e.loadSceneNow(scene::kGameScene);
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    // Keep the field steady: no automatic buying, no automatic level rise.
    zb->zidongbt();
    zb->guaiwuzidongshengjibt();
    zb->kaishiBUT();
}

struct Sample {
    double meanMs, medianMs, p95Ms, simPerWall;
    int enemies, popups, gems, bullets;
    size_t pairs, bodies, objects, inRange;
    int lit;  // lightning segments shown
};

Sample measure(eng::Engine& e, int frames) {
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    auto all0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        e.runFrame(kFrame);
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - all0).count();
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : ms) sum += v;
    Sample s{};
    s.meanMs = sum / frames;
    s.medianMs = sorted[sorted.size() / 2];
    s.p95Ms = sorted[sorted.size() * 95 / 100];
    s.simPerWall = frames * double(kFrame) / wall;
    s.enemies = e.countWithTag("diren");
    s.bullets = e.countWithTag("zidan");
    int popups = 0, gems = 0;
    e.forEachObject([&](eng::GameObject& o) {
        if (o.name() == "kouxueliangwuti") ++popups;
        else if (o.name() == "lvbaoshi") ++gems;
    });
    s.popups = popups;
    s.gems = gems;
    s.pairs = eng::Physics::of(e).touchingPairCount();
    s.bodies = eng::Physics::of(e).bodyCount();
    s.objects = e.objectCount();
    if (Player* p = Player::player()) s.inRange = p->dr.size();
    for (const char* n : {"shandian", "shandian1", "shandian2", "shandian3"})
        if (e.find(n)) ++s.lit;
    return s;
}

void print(const char* what, const Sample& s) {
    std::printf("%-22s %8.3f ms mean  %8.3f median  %8.3f p95  %7.1f sim s / wall s\n"
                "    (enemies %d, %zu in range; shots %d, popups %d, gems %d, lightning segments lit %d; bodies %zu, "
                "touching pairs %zu, objects %zu)\n",
                what, s.meanMs, s.medianMs, s.p95Ms, s.simPerWall, s.enemies, s.inRange, s.bullets, s.popups, s.gems,
                s.lit, s.bodies, s.pairs, s.objects);
}

// One field built, warmed up and measured; the best of several rounds is
// kept, since the machine may be busy with other work.
Sample field(int allowance, int warmUp, int measured, int weapon = 1) {
    eng::Engine e;
    setUp(e, allowance, weapon);
    for (int i = 0; i < warmUp; ++i) e.runFrame(kFrame);
    return measure(e, measured);
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 30;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    }

    const int warmUp = 20 * 60;  // enemies spawn, walk in and crowd the craft
    const int measured = 10 * 60;

    Sample full{}, small{}, chain{}, laser{};
    full.meanMs = small.meanMs = chain.meanMs = laser.meanMs = 1e9;
    for (int r = 0; r < rounds; ++r) {
        Sample a = field(50, warmUp, measured);
        if (a.meanMs < full.meanMs) full = a;
        Sample b = field(-250, warmUp, measured);
        if (b.meanMs < small.meanMs) small = b;
        Sample c = field(50, warmUp, measured, 6);
        if (c.meanMs < chain.meanMs) chain = c;
        Sample d = field(50, warmUp, measured, 2);
        if (d.meanMs < laser.meanMs) laser = d;
    }
    print("frame, 450-enemy cap:", full);
    print("frame, 150-enemy cap:", small);
    std::printf("ratio 450 / 150: %.2f (best of %d rounds each)\n", full.meanMs / small.meanMs, rounds);
    print("frame, 450, lightning:", chain);
    print("frame, 450, laser:", laser);

    if (minutes > 0) {
        // Memory over a long run: the full field goes on, with each weapon.
        for (int weapon : {1, 6, 2}) {
            eng::Engine e;
            setUp(e, 50, weapon);
            for (int i = 0; i < warmUp; ++i) e.runFrame(kFrame);
            long rss0 = currentRssKb();
            size_t objects0 = e.objectCount(), comps0 = e.componentCount();
            const long long longFrames = (long long)(minutes * 60 * 60);
            long rssHalf = 0;
            auto t0 = std::chrono::steady_clock::now();
            for (long long i = 0; i < longFrames; ++i) {
                e.runFrame(kFrame);
                if (i == longFrames / 2) rssHalf = currentRssKb();
            }
            double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            long rss1 = currentRssKb();
            const ZidanButton* zb = ZidanButton::zidanbuttondanli();
            std::printf("long run, weapon %d: %.0f simulated minutes in %.1f s wall (%.1f sim s / wall s), kills %d\n",
                        weapon, minutes, wall, longFrames * double(kFrame) / wall, zb ? zb->shadishu : 0);
            std::printf("  after warm-up: RSS %ld KiB, objects %zu, components %zu\n", rss0, objects0, comps0);
            std::printf("  half-way:      RSS %ld KiB\n", rssHalf);
            std::printf("  at the end:    RSS %ld KiB, objects %zu, components %zu, enemies %d\n", rss1,
                        e.objectCount(), e.componentCount(), e.countWithTag("diren"));
        }
    }
    std::printf("peak RSS (ru_maxrss): %ld KiB\n", peakRssKb());
    return 0;
}
