// One frame of an enemy crowd, through the whole engine (objects, components,
// physics sync, contact dispatch) and, in the same run, the same bodies in
// bare Box2D. Counters: engine_us and bare_us per frame, ratio = engine / bare.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

using namespace eng;

namespace {

// One step length serves the engine frame, the walk and the Box2D step, so a walker in either
// crowd covers 60 * 0.02 = 1.2 units a step.
constexpr float kDt = 0.02f;
constexpr float kRadius = 25;   // world units
constexpr float kSpeed = 60;    // world units per second, toward the origin
constexpr int kMaxWarmupFrames = 3000;
constexpr int kTriggersPerSpawn = 3;
constexpr int kSpawnEvery = 3;        // frames
// Two seconds is 100 frames, hence about 33 spawns of three.
constexpr float kTriggerLife = 2.0f;  // seconds: about 100 alive at once
constexpr float kTriggerRadius = 60;
constexpr float kToMetres = 1.0f / Physics::kUnitsPerMetre;

uint64_t g_hits = 0;  // keeps the hooks from being optimised away

// Spread on a disc with a little room between them; the walk closes it up.
Vec2 startSpot(int i, int n) {
    // The square root gives each body an equal share of area, so density is even from centre to
    // rim. For i = 0 the radius is about 22, for i = 449 about 662.
    float r = 1.25f * kRadius * std::sqrt(float(i) + 0.5f);
    float a = float(i) * 2.39996323f;
    return {r * std::cos(a), r * std::sin(a)};
}

// Works in whatever unit p and step share. The step is capped at the distance left, so a walker at
// 1.1 with a step of 1.2 lands on the origin instead of crossing it; the early return also avoids
// dividing by zero.
Vec2 towardOrigin(Vec2 p, float step) {
    float d = p.length();
    if (d <= 1) return p;
    return p - p * (std::min(d, step) / d);
}

class Walker : public Component {
public:
    void onFixedUpdate() override {
        // Writing the position directly presses walkers into each other every step, which keeps
        // the contact solver busy.
        Vec3 p = transform().position();
        Vec2 q = towardOrigin(p.xy(), kSpeed * kDt);
        transform().setPosition({q.x, q.y, p.z});
    }
    void onContactStay(GameObject&) override { ++g_hits; }
    void onOverlapBegin(GameObject&) override { ++g_hits; }
};

class Sensor : public Component {
public:
    void onOverlapStay(GameObject&) override { ++g_hits; }
};

// Drops short-lived triggers into the crowd, as the craft's shots would.
class Spawner : public Component {
public:
    Template shot;
    uint32_t seed = 12345;
    int frame = 0;
    float spread = 0;
    void onUpdate() override {
        // The post-increment makes the first frame spawn too: 0, 3, 6 and so on.
        if (frame++ % kSpawnEvery != 0) return;
        for (int k = 0; k < kTriggersPerSpawn; ++k) {
            float x = (next() * 2 - 1) * spread, y = (next() * 2 - 1) * spread;
            engine().destroy(engine().instantiate(shot, {x, y, 0}), kTriggerLife);
        }
    }

private:
    // Yields a value in [0, 1): unsigned wrap-around is the modulus, and the upper 24 bits fit a
    // float exactly. The fixed seed repeats the same spots every run.
    float next() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    }
};

// The same crowd in Box2D alone: same shapes, masses and settings.
struct BareCrowd {
    b2World world{b2Vec2(0, 0)};
    std::vector<b2Body*> bodies;

    explicit BareCrowd(int n) {
        world.SetAllowSleeping(false);
        world.SetContinuousPhysics(false);  // as the engine's world: no pair here could use it
        for (int i = 0; i < n; ++i) {
            Vec2 p = startSpot(i, n);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.fixedRotation = true;
            def.allowSleep = false;
            def.gravityScale = 0;
            def.position.Set(p.x * kToMetres, p.y * kToMetres);
            b2Body* b = world.CreateBody(&def);
            b2CircleShape c;
            c.m_radius = kRadius * kToMetres;
            b2FixtureDef f;
            f.shape = &c;
            f.density = 0;
            f.friction = 0;
            b->CreateFixture(&f);
            b2MassData m;
            m.center.SetZero();
            m.mass = b2_pi * c.m_radius * c.m_radius;
            m.I = 0.5f * m.mass * c.m_radius * c.m_radius;
            b->SetMassData(&m);
            bodies.push_back(b);
        }
    }
    float outerRadius() const {
        float r = 0;
        for (const b2Body* b : bodies) r = std::max(r, b->GetPosition().Length());
        return r / kToMetres;
    }
    void frame() {
        for (b2Body* b : bodies) {
            b2Vec2 p = b->GetPosition();
            Vec2 q = towardOrigin({p.x, p.y}, kSpeed * kDt * kToMetres);
            b->SetTransform(b2Vec2(q.x, q.y), 0);
        }
        world.Step(kDt, 8, 3);
    }
};

void buildCrowd(Engine& engine, int n) {
    for (int i = 0; i < n; ++i) {
        GameObject& o = engine.createObject("enemy");
        Vec2 p = startSpot(i, n);
        o.transform().setPosition({p.x, p.y, 0});
        o.addComponent<RigidBody2D>().kind = BodyKind::Dynamic;
        o.addComponent<CircleCollider2D>().radius = kRadius;
        o.addComponent<Walker>();
    }
    GameObject& gun = engine.createObject("gun");
    auto& s = gun.addComponent<Spawner>();
    // Half the side of the spawn square: for 450 bodies about 530, so x and y run from -530 to
    // 530.
    s.spread = kRadius * std::sqrt(float(n));  // inside the formed crowd
    s.shot = Template("shot", [](GameObject& root) {
        root.addComponent<RigidBody2D>().kind = BodyKind::Kinematic;
        auto& c = root.addComponent<CircleCollider2D>();
        c.isTrigger = true;
        c.radius = kTriggerRadius;
        root.addComponent<Sensor>();
    });
}

void BM_CrowdFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    buildCrowd(engine, n);
    BareCrowd bare(n);
    // Formed: the crowd's outer radius no longer shrinks.
    float last = bare.outerRadius();
    for (int i = 1; i <= kMaxWarmupFrames; ++i) {
        engine.runFrame(kDt);
        bare.frame();
        if (i % 50 == 0) {
            float r = bare.outerRadius();
            if (r > last * 0.997f) break;
            last = r;
        }
    }
    double engineSec = 0, bareSec = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.runFrame(kDt);
        auto t1 = Clock::now();
        bare.frame();
        auto t2 = Clock::now();
        double e = std::chrono::duration<double>(t1 - t0).count();
        engineSec += e;
        bareSec += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(e);
    }
    const double frames = double(state.iterations());
    state.counters["engine_us"] = engineSec / frames * 1e6;
    state.counters["bare_us"] = bareSec / frames * 1e6;
    state.counters["ratio"] = bareSec > 0 ? engineSec / bareSec : 0;
    state.counters["ns_per_body"] = engineSec / frames * 1e9 / n;
    state.counters["pairs"] = double(eng::Physics::of(engine).touchingPairCount());
    state.counters["bare_contacts"] = double(bare.world.GetContactCount());
    state.counters["triggers"] = double(engine.countWithTag("Untagged") - n - 1);
    state.counters["crowd_radius"] = bare.outerRadius();
    benchmark::DoNotOptimize(g_hits);
}
BENCHMARK(BM_CrowdFrame)->Arg(150)->Arg(450)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
