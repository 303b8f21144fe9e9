// One frame drawn offscreen at 540 x 960: 600 sprites of every shape, the
// laser beam across the field, the four lightning segments (a bright line
// over a wide glow each, jagged anew every frame) and 60 labels whose texts
// change every frame (counters), with the text cache on and off. Goal:
// cached at least 3x cheaper than uncached, and under 8 ms.
//
// Then the game itself at the phone's own 1080 x 1920: a crowd of level-600
// enemies at the population cap of 450 with their bars and labels, the shots
// of every launcher, gems, damage numbers and the HUD. The game plays one
// frame between renders, untimed; only the render is timed, on the
// renderer's default threads and on one, two and eight (pin the process,
// e.g. taskset -c 2,3 for two). Goals with the text cache on: 5 ms on one
// thread, 3 ms on two (the browser build and a two-core phone). A plain copy
// of one full frame is timed beside it, the floor no renderer goes below.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "JiaoBen/ZidanButton.h"
#include "platform/store/StorePart.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "scene/GameScene.h"

using namespace eng;

namespace {

// A fixed little generator: every run draws the same scene.
struct Lcg {
    uint32_t s = 12345;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

struct BenchScene {
    Engine engine;
    std::vector<Label*> labels;
    std::vector<LineRenderer*> bolts;  // the lightning, core and glow in turn
    Lcg jag;
    uint64_t frame = 0;

    // The laser as the game draws it: a glow, a core, the muzzle flare and
    // the tip, 254 units long at a slant over the sprites.
    void addBeam() {
        GameObject& beam = engine.createObject("jiguangwuqiwuti");
        beam.transform().localPosition = {60, 120, 0};
        beam.transform().setEulerAngles({0, 0, -35});
        const struct {
            Vec3 at;
            Shape shape;
            Vec2 size;
            Color c;
        } parts[] = {{{0, 0, 0}, Shape::Rectangle, {87.5f, 254}, Color::rgb(255, 80, 200, 110)},
                     {{0, 0, 0}, Shape::Rectangle, {10, 254}, Color::rgb(255, 235, 250, 245)},
                     {{0, -127, 0}, Shape::Circle, {91, 65}, Color::rgb(255, 150, 225, 200)},
                     {{0, 127, 0}, Shape::Circle, {30, 30}, Color::rgb(255, 80, 200, 110)}};
        for (const auto& p : parts) {
            GameObject& o = engine.createObject("jiguang", &beam);
            o.transform().localPosition = p.at;
            auto& s = o.addComponent<SpriteRenderer>();
            s.shape = p.shape;
            s.size = p.size;
            s.color = p.c;
            s.sortingOrder = 7;
        }
    }

    void addChains() {
        for (int k = 0; k < 8; ++k) {
            GameObject& o = engine.createObject("shandian");
            auto& l = o.addComponent<LineRenderer>();
            const bool glow = k % 2 == 1;
            l.width = glow ? 16 : 4.5f;
            l.color = glow ? Color::rgb(120, 160, 255, 90) : Color::rgb(235, 245, 255, 250);
            l.sortingOrder = glow ? 7 : 8;
            l.setPositionCount(12);
            bolts.push_back(&l);
        }
    }

    // Twelve points from the craft to each of four targets, jagged anew.
    void jagChains() {
        const Vec3 targets[4] = {{-220, 160, 0}, {180, 210, 0}, {-150, -230, 0}, {240, -120, 0}};
        for (size_t k = 0; k < bolts.size(); k += 2) {
            const Vec3 to = targets[k / 2];
            for (int i = 0; i < 12; ++i) {
                const float u = static_cast<float>(i) / 12;
                const bool inner = i != 0 && i != 11;
                const Vec3 p{to.x * (1 - u) + (inner ? jag.range(0, 20) : 0),
                             to.y * (1 - u) + (inner ? jag.range(0, 20) : 0), 0};
                bolts[k]->setPosition(i, p);
                bolts[k + 1]->setPosition(i, p);
            }
        }
    }

    BenchScene() {
        engine.createObject("Main Camera").addComponent<Camera>();
        Lcg rnd;
        const Shape shapes[] = {Shape::Circle, Shape::Ring, Shape::Rectangle, Shape::Triangle, Shape::Polygon,
                                Shape::Diamond};
        for (int i = 0; i < 600; ++i) {
            GameObject& o = engine.createObject("sprite");
            o.transform().localPosition = {rnd.range(-520, 520), rnd.range(-940, 940), 0};
            o.transform().setEulerAngles({0, 0, rnd.range(0, 360)});
            auto& s = o.addComponent<SpriteRenderer>();
            s.shape = shapes[i % 6];
            const float size = rnd.range(20, 60);
            s.size = {size, size};
            s.color = {rnd.range(0.3f, 1), rnd.range(0.3f, 1), rnd.range(0.3f, 1), i % 4 == 0 ? 0.6f : 1.0f};
            if (i % 3 == 0) {
                s.outline = Color::rgb(255, 255, 255);
                s.outlineWidth = 3;
            }
            s.ringWidth = size * 0.2f;
            s.sortingOrder = i % 3;
        }
        addBeam();
        addChains();
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>();
        for (int i = 0; i < 60; ++i) {
            GameObject& o = engine.createObject("label", &canvas);
            auto& r = o.addComponent<UiRect>();
            r.anchor = r.pivot = {0, 0};
            r.position = {static_cast<float>(i % 4) * 270, static_cast<float>(i / 4) * 128};
            r.size = {270, 128};
            auto& l = o.addComponent<Label>();
            l.fontSize = 40;
            l.bold = i % 5 == 0;
            labels.push_back(&l);
        }
    }

    void tick() {
        ++frame;
        jagChains();
        for (size_t i = 0; i < labels.size(); ++i) {
            const uint64_t n = frame * 1000 + i;  // never seen before: the cache cannot replay old frames
            labels[i]->text = i % 2 ? "金币: " + std::to_string(n)
                                    : "伤害 " + std::to_string(n / 100) + "." + std::to_string(n % 100);
        }
    }
};

void BM_RenderFrame(benchmark::State& state) {
    const bool cache = state.range(0) != 0;
    BenchScene scene;
    Renderer renderer;
    if (!renderer.ok()) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    renderer.setTextCache(cache);
    scene.tick();
    renderer.render(scene.engine, 540, 960);  // opens the fonts
    for (auto _ : state) {
        scene.tick();
        renderer.render(scene.engine, 540, 960);
        benchmark::DoNotOptimize(renderer.image().pixels.data());
    }
    state.SetLabel(cache ? "text cache on" : "text cache off");
}
BENCHMARK(BM_RenderFrame)->ArgName("cache")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

constexpr int kPhoneW = 1080, kPhoneH = 1920;
constexpr float kFrame = 1.0f / 60.0f;

// A late game's save: enemy level 600, the full population allowance, all
// six extra cannons and the three enhancement launchers firing at their
// fastest; the craft cannot die and the spawner keeps the cap filled.
struct FullField {
    Engine engine;
    int enemies = 0, popups = 0, gems = 0, shots = 0;

    FullField() {
        Store& s = eng::storeOf(engine);
        s.setInt("direndengji", 600);
        s.setInt("guaiwushuliang", 50);
        s.setInt("zhuanshengcishu", 6);
        s.setInt("zhuanshengcishu1", 0);
        s.setInt("wuqi", 1);
        s.setInt("isqianghua01", 3);
        s.setFloat("fashejiange", 0.08f);
        s.setFloat("shuadijiange", 0.02f);
        s.setFloat("shanghai", 36000.0f);  // about five hits an enemy: damage numbers all the time
        s.setInt("playzonghp", 900000000);
        s.setInt("playhp", 900000000);
        s.commit();
        scene::registerGameScene(engine);
        engine.loadSceneNow(scene::kGameScene);
        ZidanButton* zb = ZidanButton::zidanbuttondanli();
        zb->zidongbt();               // no automatic buying
        zb->guaiwuzidongshengjibt();  // no automatic level rise
        zb->kaishiBUT();
        // The crowd walks in and presses round the craft until the cap is about reached.
        for (int i = 0; i < 120 * 60 && (i < 20 * 60 || engine.countWithTag("diren") < 440); ++i)
            engine.runFrame(kFrame);
    }

    void count() {
        enemies = engine.countWithTag("diren");
        shots = engine.countWithTag("zidan");
        popups = gems = 0;
        engine.forEachObject([&](GameObject& o) {
            if (o.name() == "kouxueliangwuti") ++popups;
            else if (o.name() == "lvbaoshi") ++gems;
        });
    }
};

FullField& fullField() {
    static FullField f;  // built once: the warm-up takes seconds
    return f;
}

void BM_RenderFullField(benchmark::State& state) {
    const bool cache = state.range(0) != 0;
    const int threads = static_cast<int>(state.range(1));
    FullField& field = fullField();
    Renderer renderer;
    if (!renderer.ok()) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    renderer.setTextCache(cache);
    renderer.setThreads(threads);
    renderer.render(field.engine, kPhoneW, kPhoneH);  // opens the fonts
    double enemies = 0, popups = 0, gems = 0, shots = 0, texts = 0;
    for (auto _ : state) {
        field.engine.runFrame(kFrame);
        const auto t0 = std::chrono::steady_clock::now();
        renderer.render(field.engine, kPhoneW, kPhoneH);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(renderer.image().pixels.data());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        field.count();
        enemies += field.enemies, popups += field.popups, gems += field.gems, shots += field.shots;
        texts += static_cast<double>(renderer.drawnTexts().size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["enemies"] = enemies / n;
    state.counters["shots"] = shots / n;
    state.counters["gems"] = gems / n;
    state.counters["popups"] = popups / n;
    state.counters["texts"] = texts / n;
    state.SetLabel(std::string(cache ? "text cache on" : "text cache off") +
                   (threads == 0 ? ", default threads" : ", " + std::to_string(threads) + " threads"));
}
// threads 0: the renderer's default.
BENCHMARK(BM_RenderFullField)
    ->ArgNames({"cache", "threads"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 8})
    ->Args({0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor: one full frame of pixels copied from one buffer to another.
void BM_CopyFullFrame(benchmark::State& state) {
    const size_t n = size_t{kPhoneW} * size_t{kPhoneH};
    std::vector<uint32_t> from(n, 0x11223344u), to(n, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        from[n / 2] ^= 1;  // a new frame each time
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n * sizeof(uint32_t)));
}
BENCHMARK(BM_CopyFullFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
