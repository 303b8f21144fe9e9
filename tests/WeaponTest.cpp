// The overlap weapons in the real scene: the laser's life steal and cutting,
// the blade's flight, touch and cut, the rotators' rates, and the lightning
// chain: which segments the craft lights for the enemies in range, the
// jagged line each segment draws and the damage it drops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JiaoBen/MoFaXuanZhuan01.h"
#include "JiaoBen/MoFaXuanZhuan02.h"
#include "JiaoBen/ShanDian.h"
#include "JiaoBen/ShanDian1.h"
#include "JiaoBen/ShanDian2.h"
#include "JiaoBen/ShanDian3.h"
#include "JiaoBen/Xuanzhuan.h"
#include "JiaoBen/Zhujixuanzhuan.h"
#include "JiaoBen/Ziyanwuqi.h"
#include "platform/draw/Drawables.h"
#include "platform/physics/Physics.h"
#include "tests/CombatFixture.h"
#include "scene/WorldTuning.h"

using combat_test::CombatField;
using combat_test::kFrame;

namespace {

// Weapon scenes start from a known pose: the craft at the origin, unturned, so enemy positions in
// the tests read directly as distances from it. The helpers measure by difference, taking a value
// or a mark before the frames and comparing afterwards.
class WeaponTest : public CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        craft->transform().setPosition({0, 0, 0});
        craft->transform().setRotation(eng::Quat::identity());
        noBonuses();
        // Health starts far below playZongHp, so a steal of 1 shows as a rise of 1 even if healing
        // stops at that total.
        player->playZongHp = 1000000;
        player->playHp = 1000;
    }

    // Frames of `dt` until `o` is shown by the manager's tick.
    void untilShown(const eng::ObjectRef& o, float dt) {
        // The reference may still be empty at first, so it is tested before use. The loop stops
        // right after the frame that shows the object, which lets callers count shown time from
        // there. A failed assert leaves only this helper, not the calling test.
        for (int i = 0; i < 20 && !(o && o->activeInHierarchy()); ++i) e.runFrame(dt);
        ASSERT_TRUE(o && o->activeInHierarchy());
    }

    // Life-steal events in one frame of `dt` (each gives back playXixue = 1).
    int32_t stealsIn(float dt) {
        // This counts events only while playXixue is 1 and nothing else changes playHp in the
        // frame; damage taken meanwhile would lower the result.
        int32_t before = player->playHp;
        e.runFrame(dt);
        return player->playHp - before;
    }

    // Counts the objects of this name made since the previous call that still exist. The mark
    // moves past objects of every name, so a call whose result is dropped sets a baseline, and
    // asking for a second name straight afterwards gives 0.
    int madeNamed(const std::string& name) {
        int n = 0;
        e.forEachObject([&](eng::GameObject& o) {
            if (o.name() == name && o.creationOrder() > seen_) ++n;
        });
        // The mark rises in a pass of its own: raised during the count, it could hide new objects
        // visited after a newer one.
        e.forEachObject([&](eng::GameObject& o) { seen_ = std::max(seen_, o.creationOrder()); });
        return n;
    }

    uint64_t seen_ = 0;
};

// ---------------------------------------------------------------- laser

TEST_F(WeaponTest, LaserStealsNothingInItsFirstTenthThenOncePerFrameAndCutsWhatItCrosses) {
    setLevel(500);  // enemies of 125,005 hit points outlive the test
    zb->wuqi = 2;
    player->playXixue = 1;
    const float range = scene::world::kCraftSenseRadius;
    DiRen& d = enemy({0, 0.6f * range, 0});  // ahead of the nose, inside the beam
    untilShown(zb->jiguangwuqiwuti, 0.03f);
    // Three frames of 0.03 s make 0.09 s shown: nothing yet.
    std::vector<int32_t> steals;
    for (int i = 0; i < 7; ++i) steals.push_back(stealsIn(0.03f));
    // The fourth frame brings the shown time to 0.12 s, past the first tenth, and from there each
    // frame gives one steal.
    EXPECT_EQ(steals, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1}));
    EXPECT_LT(d.hp, d.hp1) << "the enemy's own tick cut it";

    // The beam goes where the craft faces and reaches the edge of its range.
    eng::GameObject* beam = zb->jiguangwuqiwuti.get();
    craft->transform().setRotation(eng::Quat::angleZ(90));
    // A frame of no length lets the beam take up the new heading without adding any shown time.
    e.runFrame(0);
    eng::Vec3 left = beam->transform().up();
    EXPECT_NEAR(left.x, -1, 1e-5);
    auto* area = beam->getComponent<eng::BoxCollider2D>();
    ASSERT_NE(area, nullptr);
    // The box's length is its size.y, and the beam now points along -x, so its far end is the
    // centre's x less half that length.
    EXPECT_NEAR(beam->transform().position().x - area->size.y * 0.5f, -range, 1e-3) << "the far end";
}

// Either enemy keeps the steal going, but one leaving clears it for both. Only a physics step lets
// the remaining enemy set it again, so a frame too short to hold a step shows the gap.
TEST_F(WeaponTest, OneEnemyLeavingTheBeamStopsTheStealUntilTheNextPhysicsStep) {
    setLevel(500);
    zb->wuqi = 2;
    const float range = scene::world::kCraftSenseRadius;
    DiRen& a = enemy({0, 0.5f * range, 0});
    enemy({0, 0.75f * range, 0});
    untilShown(zb->jiguangwuqiwuti, 0.02f);
    for (int i = 0; i < 8; ++i) e.runFrame(0.02f);  // past the first tenth, one step a frame
    ASSERT_EQ(stealsIn(0.02f), 1);

    e.destroy(a.gameObject());
    EXPECT_EQ(stealsIn(0.02f), 1) << "still inside for this frame's step; it leaves at the end";
    EXPECT_EQ(stealsIn(0.001f), 0) << "no physics step: the other enemy has not set it again";
    EXPECT_EQ(stealsIn(0.02f), 1) << "the next step finds the one still inside";
}

// ---------------------------------------------------------------- blade

TEST_F(WeaponTest, BladeFliesSixHundredUnitsInTwoSecondsWhenItTouchesNothing) {
    const eng::Vec3 from{-900, 1500, 0};
    eng::GameObject& b = e.instantiate(launcher->ziyanwuqi, from, eng::Quat::angleZ(90));
    ASSERT_NE(b.getComponent<Ziyanwuqi>(), nullptr);
    EXPECT_EQ(b.tag(), "ziyan");
    eng::ObjectRef ref(&b);
    // A power of two adds up without rounding, so the frame count below can be checked exactly; a
    // step such as 0.03 could end one frame early or late.
    const float dt = 1.0f / 32;  // sums exactly to 2 s
    // The reference empties when the blade is destroyed, so the position is saved after each frame
    // it survives. The limit of 200 frames makes a blade that never ends fail the test instead of
    // hanging it.
    eng::Vec3 last = from;
    int n = 0;
    while (ref && n < 200) {
        e.runFrame(dt);
        if (ref) last = ref->transform().position();
        ++n;
    }
    EXPECT_EQ(n, 1 + 64) << "started in the first frame, gone 2 s later";
    EXPECT_NEAR(last.y, from.y, 1e-3);
    EXPECT_NEAR(from.x - last.x, 600, 1e-2) << "forward along its own heading";
}

// The enemy stands 80 units ahead, so the touch comes early in the flight. The loop ends at 1 s,
// half the untouched lifetime, so a blade that ignored the touch would still miss the expected
// 0.13 s.
TEST_F(WeaponTest, BladeGoesOnForAFractionOfASecondAfterItsFirstTouchAndLeavesOneCut) {
    setLevel(500);
    zb->wuqi = 3;
    const eng::Vec3 from{-900, 1500, 0};
    DiRen& first = enemy({-900, 1580, 0});
    eng::GameObject& b = e.instantiate(launcher->ziyanwuqi, from);
    eng::ObjectRef ref(&b);
    // The result is dropped: this call only sets the mark, so the count at the end covers just the
    // cuts made during the flight.
    madeNamed("ziyanxiaoshi");
    const float dt = 0.01f;
    double touchedAt = -1, now = 0;
    while (ref && now < 1) {
        e.runFrame(dt);
        now += dt;
        if (touchedAt < 0 && first.isJiguang) touchedAt = now;
    }
    ASSERT_GE(touchedAt, 0);
    // The tolerance is two and a half frames, since both the touch and the end are noticed only
    // after a whole frame.
    EXPECT_NEAR(now - touchedAt, 0.13, 0.025) << "gone 0.13 s after the first touch, not at its 2 s";
    EXPECT_EQ(madeNamed("ziyanxiaoshi"), 1) << "one cut, where it first struck";
}

TEST_F(WeaponTest, BladeTouchingAtOnceStealsOnlyWhenItIsOldEnough) {
    setLevel(500);
    zb->wuqi = 1;  // no enemy tick in the way
    enemy({-900, 1500, 0});
    // A bare blade: the life steal of the projectile alone, no cut.
    eng::GameObject& b = e.createObject("blade");
    // Blade and enemy share the same centre, so they overlap without any flight and only the
    // blade's age decides when the steal begins.
    b.transform().setPosition({-900, 1500, 0});
    b.setTag("ziyan");
    b.addComponent<eng::RigidBody2D>().kind = eng::BodyKind::Kinematic;
    auto& c = b.addComponent<eng::CircleCollider2D>();
    c.radius = 30;
    c.isTrigger = true;
    b.addComponent<Ziyanwuqi>();
    player->playXixue = 1;
    std::vector<int32_t> steals;
    for (int i = 0; i < 4; ++i) steals.push_back(stealsIn(0.03f));
    // Touching from the first step; 0.09 s old at the third frame.
    EXPECT_EQ(steals, (std::vector<int32_t>{0, 0, 1, 1}));
}

// ---------------------------------------------------------------- rotators

TEST_F(WeaponTest, RotatorsTurnByTheirRatesAndTheWhirlwindSpinnerByItsLevel) {
    auto turn = [&](auto add, int frames, float dt) {
        eng::GameObject& o = e.createObject("spin");
        add(o);
        float before = o.transform().localEulerAngles().z;
        for (int i = 0; i < frames; ++i) e.runFrame(dt);
        float d = o.transform().localEulerAngles().z - before;
        e.destroy(o);
        // Angles can be read back as 0 to 360, so a turn of -24 may arrive as 336: 336 + 540 =
        // 876, which leaves 156 after whole turns, less 180 gives -24. Adding 540 keeps the fmod
        // argument positive. Turns of more than half a circle would be misread, so the cases stay
        // below that.
        d = std::fmod(d + 540.0f, 360.0f) - 180.0f;  // into (-180, 180]
        return d;
    };
    // Ten frames of 0.05 s make half a second, so -24, -2 and 45 degrees stand for -48, -4 and 90
    // degrees a second.
    EXPECT_NEAR(turn([](eng::GameObject& o) { o.addComponent<MoFaXuanZhuan01>(); }, 10, 0.05f), -24, 0.01);
    EXPECT_NEAR(turn([](eng::GameObject& o) { o.addComponent<MoFaXuanZhuan02>(); }, 10, 0.05f), -2, 0.01);
    EXPECT_NEAR(turn([](eng::GameObject& o) { o.addComponent<Zhujixuanzhuan>(); }, 10, 0.05f), 45, 0.01);
    // Per frame, whatever the frame's length.
    const float perFrame[] = {8, -5, 5, -2.5f, 0, 0};
    // Four frames give 32 degrees at level 0 and -10 at level 3, while levels 4 and 5 stand still.
    // Running both frame lengths shows that the turn is not scaled by time.
    for (int level = 0; level < 6; ++level) {
        zb->isqianghua05 = level;
        for (float dt : {0.01f, 0.05f})
            EXPECT_NEAR(turn([](eng::GameObject& o) { o.addComponent<Xuanzhuan>(); }, 4, dt), 4 * perFrame[level],
                        0.01)
                << "level " << level << " dt " << dt;
    }
}

// ---------------------------------------------------------------- lightning chain

class ChainTest : public WeaponTest {
protected:
    // The order matters: the weapon is chosen first, then the manager shows the chain, and one
    // more frame starts the segments. Only then are their static pointers read. The fixture does
    // not own them.
    void SetUp() override {
        WeaponTest::SetUp();
        zb->wuqi = 6;
        untilShown(zb->shandianwuti, kFrame);
        e.runFrame(kFrame);  // the segments' start
        seg[0] = ShanDian::shandiandanli();
        seg[1] = ShanDian1::shandiandanli1();
        seg[2] = ShanDian2::shandiandanli2();
        seg[3] = ShanDian3::shandiandanli3();
        for (ShanDianXian* s : seg) ASSERT_NE(s, nullptr);
    }

    // Stand-ins for enemies in the sensing area: "diren" objects out of
    // reach of every collider, so only the test changes the list.
    eng::GameObject& target(int i) {
        // Targets stand 10 units apart, so every position is different and a segment's aim point
        // tells which list entry it took.
        eng::GameObject& o = e.createObject("mubiao" + std::to_string(i));
        o.setTag("diren");
        o.transform().setPosition({1000.0f + 10 * i, 1700, 0});
        return o;
    }

    // An empty object reference counts as unlit. The line check uses EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    std::vector<bool> lit() const {
        std::vector<bool> out;
        for (ShanDianXian* s : seg) {
            eng::GameObject* o = s->shandianwuqi.get();
            bool on = o && o->activeSelf();
            // A segment hidden before its first frame has not taken its line yet.
            if (eng::LineRenderer* l = s->lineRenderer.get()) EXPECT_EQ(on, l->enabled) << "object and line go together";
            out.push_back(on);
        }
        return out;
    }

    ShanDianXian* seg[4] = {};
};

// Segment s lights once 2s + 1 enemies are in range and aims at list entry 2s, except segment 0,
// which aims at the nearest. With five in range, segments 0, 1 and 2 are lit, the last two aiming
// at entries 2 and 4.
TEST_F(ChainTest, TheCraftLightsOneMoreSegmentForEveryTwoMoreEnemiesStrikingTheThirdFifthAndSeventh) {
    std::vector<eng::ObjectRef> all;
    for (int i = 0; i < 8; ++i) all.emplace_back(&target(i));
    const std::vector<bool> rows[9] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0},
                                       {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    eng::Vec3* points[4] = {&player->direnzuobiao, &player->direnzuobiao1, &player->direnzuobiao2,
                            &player->direnzuobiao3};
    for (int n = 0; n <= 8; ++n) {
        player->dr.assign(all.begin(), all.begin() + n);
        // With two or more in range the nearest is deliberately not the first entry, so the check
        // below can tell a segment that follows diren1 from one that takes dr[0].
        player->diren1 = n > 1 ? all[1] : n == 1 ? all[0] : eng::ObjectRef();  // the nearest
        e.runFrame(kFrame);
        EXPECT_EQ(lit(), rows[n]) << n << " in range";
        if (n == 0) continue;
        EXPECT_EQ(player->direnzuobiao, player->diren1->transform().position()) << n;
        for (int s = 1; s < 4; ++s)
            if (rows[n][s]) EXPECT_EQ(*points[s], all[size_t(2 * s)]->transform().position()) << n << " seg " << s;
    }

    // An entry that no longer refers to a live enemy lights nothing and
    // leaves its segment as it was.
    player->dr.assign(all.begin(), all.begin() + 4);
    e.runFrame(kFrame);
    ASSERT_EQ(lit(), (std::vector<bool>{1, 1, 0, 0}));
    const eng::Vec3 kept = player->direnzuobiao1;
    e.destroy(*all[2].get());
    e.runFrame(kFrame);
    ASSERT_FALSE(all[2]);
    player->dr.assign(all.begin(), all.begin() + 4);
    // The dead reference sits at index 2, the entry segment 1 strikes. The list still has four
    // entries, so the segment stays lit and keeps its old aim point.
    player->dr[2] = all[2];
    e.runFrame(kFrame);
    EXPECT_EQ(lit(), (std::vector<bool>{1, 1, 0, 0}));
    EXPECT_EQ(player->direnzuobiao1, kept);

    // One or two in range with no nearest known: nothing changes at all.
    player->dr.assign(all.begin() + 3, all.begin() + 5);
    // With a nearest enemy known, two in range would light segment 0 alone; here segment 1 stays
    // lit as well, which shows that the craft skipped the update.
    player->diren1 = eng::ObjectRef();
    e.runFrame(kFrame);
    EXPECT_EQ(lit(), (std::vector<bool>{1, 1, 0, 0}));

    // With another weapon the craft leaves the segments alone.
    player->dr.clear();
    // An empty list would put every segment out under weapon 6, so the two still lit show that the
    // list is not acted on.
    zb->wuqi = 1;
    e.runFrame(kFrame);
    EXPECT_EQ(lit(), (std::vector<bool>{1, 1, 0, 0}));
}

// A segment on its own, its line straight unless a test bends it.
class SegmentTest : public WeaponTest {
protected:
    // The segment uses its own object as the one it switches, and an empty "dian" template so that
    // drops can be counted by name. Both aim points are set because the primary and the first
    // variant are built here. Callers adjust fields before the next frame runs. `line` follows the
    // latest segment and must not be used once that one is destroyed.
    template <class S>
    S& segment(eng::Vec3 at, eng::Vec3 targetPoint) {
        eng::GameObject& o = e.createObject("duan");
        o.transform().setPosition(at);
        line = &o.addComponent<eng::LineRenderer>();
        S& s = o.addComponent<S>();
        s.shandianwuqi = &o;
        s.shandiankouxuewuti = eng::Template("dian", [](eng::GameObject&) {});
        player->direnzuobiao = player->direnzuobiao1 = targetPoint;
        return s;
    }
    eng::Vec3 point(int i) const { return line->getPosition(i); }

    eng::LineRenderer* line = nullptr;
};

TEST_F(SegmentTest, TwelveBasePointsFromTheTargetStoppingOneStepShortOfTheObject) {
    const eng::Vec3 at{120, 0, 0}, aim{0, 0, 0};
    // DianShu of 10 gives 12 points, two more than its value. Point i lies i/12 of the way from
    // the target, so 120 units give steps of 10 and the last point stops at 110.
    segment<ShanDian>(at, aim).DianShu = 10;
    e.runFrame(kFrame);
    ASSERT_EQ(line->positionCount(), 12);
    EXPECT_EQ(point(0), aim);
    EXPECT_NEAR(point(11).x, 110, 1e-4) << "11/12 of the way";
    for (int i = 1; i < 12; ++i) EXPECT_NEAR(point(i).x - point(i - 1).x, 10, 1e-4);
}

TEST_F(SegmentTest, TheArcBendsXWhicheverAxisSwitchesItOnAndTheSineUsesThreePointOneFour) {
    // Each axis is switched on alone, then none. The line runs along y, so a bend in x stands
    // apart from the even spacing, and the last row must stay straight.
    const struct {
        bool x, y, z;
    } axes[] = {{true, false, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (auto a : axes) {
        ShanDian& s = segment<ShanDian>({0, 120, 0}, {0, 0, 0});
        s.DianShu = 10;
        s.DianHu = true;
        s.X = a.x, s.Y = a.y, s.Z = a.z;
        s._DianhuGonglv = 0.5f;
        s._Tiaozheng = 1;
        s._PianyiZhongxin = 0.5f;
        s._Speed = 0.5f;
        e.runFrame(0.1f);  // the phase is 0.05 now
        const bool on = a.x || a.y || a.z;
        for (int i = 0; i < 12; ++i) {
            // At point 0, u is 0.5 * -5.5 = -2.75 and the bend is (1 + 0.5 * 7.5625) * 0.05, about
            // 0.239. At points 5 and 6 it falls to about 0.052, the lowest of the arc.
            const float g = 0.5f, u = g * (0.5f + static_cast<float>(i) - 6);
            const float bend = on ? (1 + g * u * u) * 0.05f : 0;
            EXPECT_NEAR(point(i).x, bend, 1e-5) << "point " << i;
            EXPECT_NEAR(point(i).y, 10.0f * static_cast<float>(i), 1e-4) << "point " << i;
        }
        // The destroyed object goes at the end of a frame, so an empty frame clears it before the
        // next "duan" is made.
        e.destroy(s.gameObject());
        e.runFrame(0);
    }

    ShanDian& s = segment<ShanDian>({120, 0, 0}, {0, 0, 0});
    s.useSine = true;
    s.Y = true;
    s._SineScaleX = 1;
    s._SineScaleY = 10;
    e.runFrame(kFrame);
    // Half-way along, 3.14 leaves a little of the wave where pi would leave none.
    EXPECT_NEAR(point(6).y, 10 * std::sin(6.0f / 12 * 2 * 3.14f), 1e-5);
    // sin(3.14) is about 0.0016, and the scale of 10 makes it about 0.016, just above this bound.
    EXPECT_GT(point(6).y, 0.01f);
    EXPECT_EQ(point(0).y, 0) << "the ends keep still";
    // Followed to 11/12 of the way, the wave would put this point near -5, so zero shows that the
    // last point is held.
    EXPECT_EQ(point(11).y, 0);
}

TEST_F(SegmentTest, TheSwayJumpsInWholeStepsAndNeverToTheNegativeSide) {
    ShanDian& s = segment<ShanDian>({120, 0, 0}, {0, 0, 0});
    s.BaiDong = true;
    s.X = true;
    s._SuijiChicun = 0.1f;
    // One counter for each step from 0 to 9. Thirty frames of ten inner points give 300 samples,
    // so if the steps come evenly, missing one is next to impossible.
    std::vector<int> seen(10, 0);
    for (int f = 0; f < 30; ++f) {
        e.runFrame(kFrame);
        EXPECT_EQ(point(0).x, 0);
        EXPECT_NEAR(point(11).x, 110, 1e-4);
        for (int i = 1; i < 11; ++i) {
            const float off = point(i).x - 10.0f * static_cast<float>(i);
            const int steps = static_cast<int>(std::lround(off / 0.1f));
            // These two asserts also guard the index into `seen` below.
            ASSERT_GE(steps, 0);
            ASSERT_LE(steps, 9);
            EXPECT_NEAR(off, 0.1f * static_cast<float>(steps), 1e-4);
            EXPECT_EQ(point(i).y, 0) << "only the axis chosen";
            ++seen[size_t(steps)];
        }
    }
    for (int k = 0; k < 10; ++k) EXPECT_GT(seen[size_t(k)], 0) << "step " << k << " never came";
}

TEST_F(SegmentTest, ThePrimaryDropsEveryTenthAndAVariantWaitsATenthThenDrawsAndDropsEveryFrame) {
    segment<ShanDian>({120, 0, 0}, {0, 0, 0});
    madeNamed("dian");
    std::vector<int> drops;
    for (int f = 0; f < 8; ++f) {
        e.runFrame(0.03f);
        drops.push_back(madeNamed("dian"));
    }
    // The fourth frame reaches 0.12 s and drops. The next drop takes four more frames, so the wait
    // starts again from zero: carrying over the extra 0.02 s would bring it at the seventh.
    EXPECT_EQ(drops, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));
    // The primary must be gone first, or its drops, which have the same name, would be counted as
    // the variant's.
    e.destroy(*e.find("duan"));
    e.runFrame(0);

    segment<ShanDian1>({120, 0, 0}, {0, 0, 0});
    madeNamed("dian");
    std::vector<int> counts;
    drops.clear();
    for (int f = 0; f < 5; ++f) {
        e.runFrame(0.03f);
        counts.push_back(line->positionCount());
        drops.push_back(madeNamed("dian"));
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 12, 12})) << "no line in its first tenth";
    EXPECT_EQ(drops, (std::vector<int>{0, 0, 0, 1, 1}));
}

// A real enemy is placed in the craft's list by hand, so the whole path runs: the craft lights a
// segment, the segment drops, and the drop hurts the enemy.
TEST_F(ChainTest, EveryDropIsLaserDamageThatEndsByItselfAndHurtsTheEnemyUnderIt) {
    setLevel(500);
    DiRen& d = enemy({0, 200, 0});
    player->dr = {&d.gameObject()};
    player->diren1 = &d.gameObject();
    player->direnzuobiao = d.transform().position();
    madeNamed("shandiankouxuewuti");
    frames(30);
    EXPECT_LT(d.hp, d.hp1);
    // This counts the drops alive now, not those made. Thirty frames of dropping would leave more
    // than two if they did not end by themselves.
    int live = 0;
    e.forEachObject([&](eng::GameObject& o) {
        if (o.name() != "shandiankouxuewuti") return;
        ++live;
        EXPECT_EQ(o.tag(), "jiguang");
    });
    EXPECT_GE(live, 1);
    EXPECT_LE(live, 2) << "each lives a moment, not for good";
}

}  // namespace
