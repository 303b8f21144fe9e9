// A full field, headless: the craft at its fastest fire interval with the
// three enhancement launchers and the six extra cannons, enemies of level 600
// crowding it up to the population cap, damage numbers, explosions and gems
// alive. Prints the cost of one frame (logic and physics, no rendering) over
// a steady window of the packed crowd, for each of the six weapons at the cap
// of 450 and for the normal weapon at a cap of 150: mean, median, p95 and
// the worst frame, the enemies on the field during the window, and what the
// heap asked of the system meanwhile (frames in which the heap grew or
// shrank, minor page faults). Then the memory and object count over a long
// simulated run of three weapons.
//
// A window starts once the crowd has filled (within 5 of its cap) and pressed
// in for ten more seconds, and lasts 30 simulated seconds by default: the
// physics steps at 50 Hz against 60 frames a second, so frames with no step,
// one and (rarely) two all come many times over.
//
//   build/combat_bench [--window S] [--minutes M]   (defaults 30 and 30)
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#include "JiaoBen/SaveKeys.h"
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

// What the heap asked of the system: its size from the system (heap and
// mapped blocks) and the minor page faults so far.
struct HeapState {
    size_t heapBytes = 0, mappedBytes = 0;
    long minorFaults = 0;
};

HeapState heapState() {
    HeapState h;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = mallinfo2();
    h.heapBytes = m.arena;
    h.mappedBytes = m.hblkhd;
#endif
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    h.minorFaults = u.ru_minflt;
    return h;
}

// Each weapon at its full enhancement on a save a crowded late game would
// have. Damage is set so the crowd stays packed: about five hits an enemy
// from the shots; the weapons that strike many enemies at once or every
// frame take less.
float damageFor(int weapon) {
    switch (weapon) {
        case 6: return 360.0f;   // the chain strikes four enemies twenty times a second
        case 2: return 3600.0f;  // the laser hurts everything under it every tick
        default: return 36000.0f;
    }
}

void setUp(eng::Engine& e, int weapon) {
    eng::Store& s = eng::storeOf(e);
    s.setInt("direndengji", 600);
    s.setInt("guaiwushuliang", 50);   // the allowance that gives the cap of 450 at this level
    s.setInt("zhuanshengcishu", 6);   // all six extra cannons
    s.setInt("zhuanshengcishu1", 0);
    s.setInt("wuqi", weapon);
    s.setInt("isqianghua01", 3);      // the three enhancement launchers
    const ZidanButton::Weapon& w = ZidanButton::weapon(weapon);
    s.setInt(cundang::key(w.levelKey), w.offered);  // and the weapon's own enhancements, all of them
    s.setFloat("fashejiange", 0.08f); // the fastest fire interval
    s.setFloat("shuadijiange", 0.02f);
    s.setFloat("shanghai", damageFor(weapon));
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
    double meanMs = 0, medianMs = 0, p95Ms = 0, worstMs = 0, simPerWall = 0;
    int cap = 0, enemiesMin = 0, popups = 0, gems = 0, bullets = 0;
    double enemiesMean = 0;
    size_t pairs = 0, bodies = 0, objects = 0, inRange = 0;
    int lit = 0;  // lightning segments shown
    int heapChanges = 0;  // frames in which the heap's size from the system changed
    long minorFaults = 0;
    double fillSeconds = 0;
};

// One field: filled, pressed in, then a steady window measured frame by frame.
Sample steadyWindow(int weapon, int cap, int windowFrames) {
    eng::Engine e;
    setUp(e, weapon);
    e.runFrame(kFrame);  // the spawner reads its allowance at its start
    ShuaXin* sx = ShuaXin::shuaxindanli();
    if (sx && cap != sx->populationCap()) sx->Num -= static_cast<int32_t>(sx->populationCap() - cap);
    Sample s{};
    s.cap = sx ? static_cast<int>(sx->populationCap()) : 0;
    int frames = 1;
    while (frames < 180 * 60 && e.countWithTag("diren") < s.cap - 5) e.runFrame(kFrame), ++frames;
    for (int i = 0; i < 10 * 60; ++i) e.runFrame(kFrame), ++frames;
    s.fillSeconds = frames * double(kFrame);

    std::vector<double> ms;
    ms.reserve(size_t(windowFrames));
    s.enemiesMin = 1 << 30;
    double enemies = 0;
    HeapState h0 = heapState(), last = h0;
    const auto all0 = std::chrono::steady_clock::now();
    for (int i = 0; i < windowFrames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        e.runFrame(kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        const HeapState h = heapState();
        if (h.heapBytes != last.heapBytes || h.mappedBytes != last.mappedBytes) ++s.heapChanges;
        last = h;
        const int n = e.countWithTag("diren");
        enemies += n;
        s.enemiesMin = std::min(s.enemiesMin, n);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - all0).count();
    s.minorFaults = last.minorFaults - h0.minorFaults;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : ms) sum += v;
    s.meanMs = sum / windowFrames;
    s.medianMs = sorted[sorted.size() / 2];
    s.p95Ms = sorted[sorted.size() * 95 / 100];
    s.worstMs = sorted.back();
    s.simPerWall = windowFrames * double(kFrame) / wall;
    s.enemiesMean = enemies / windowFrames;
    s.bullets = e.countWithTag("zidan");
    e.forEachObject([&](eng::GameObject& o) {
        if (o.name() == "kouxueliangwuti") ++s.popups;
        else if (o.name() == "lvbaoshi") ++s.gems;
    });
    s.pairs = eng::Physics::of(e).touchingPairCount();
    s.bodies = eng::Physics::of(e).bodyCount();
    s.objects = e.objectCount();
    if (Player* p = Player::player()) s.inRange = p->dr.size();
    for (const char* n : {"shandian", "shandian1", "shandian2", "shandian3"})
        if (e.find(n)) ++s.lit;
    return s;
}

void print(int weapon, const Sample& s) {
    std::printf("weapon %d %-10s cap %3d: %6.3f ms mean %6.3f median %6.3f p95 %6.3f worst  %6.1f sim s / wall s\n",
                weapon, ZidanButton::weapon(weapon).name, s.cap, s.meanMs, s.medianMs, s.p95Ms, s.worstMs, s.simPerWall);
    std::printf("    enemies %.1f mean, %d fewest (filled after %.0f s); heap size changes %d, minor faults %ld\n",
                s.enemiesMean, s.enemiesMin, s.fillSeconds, s.heapChanges, s.minorFaults);
    std::printf("    at the end: %zu in range; shots %d, popups %d, gems %d, lightning segments lit %d; bodies %zu, "
                "touching pairs %zu, objects %zu\n",
                s.inRange, s.bullets, s.popups, s.gems, s.lit, s.bodies, s.pairs, s.objects);
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 30, window = 30;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--window") == 0) window = std::max(1.0, std::atof(argv[i + 1]));
    }
    const int windowFrames = static_cast<int>(window * 60);
    std::printf("steady windows of %.0f simulated seconds (%d frames)\n", window, windowFrames);

    double full = 0, small = 0;
    for (int weapon = 1; weapon <= 6; ++weapon) {
        const Sample s = steadyWindow(weapon, 450, windowFrames);
        print(weapon, s);
        if (weapon == 1) full = s.meanMs;
    }
    const Sample s = steadyWindow(1, 150, windowFrames);
    print(1, s);
    small = s.meanMs;
    std::printf("ratio of the means, 450 / 150 enemies: %.2f\n", full / small);

    if (minutes > 0) {
        // Memory over a long run: the full field goes on, with three weapons.
        for (int weapon : {1, 6, 2}) {
            eng::Engine e;
            setUp(e, weapon);
            for (int i = 0; i < 20 * 60; ++i) e.runFrame(kFrame);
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
