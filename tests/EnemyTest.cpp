// Enemies in the real scene: hit points by level, the damage they take by
// kind of hit, their pulsing walk, their death (stage, gem roll, reward,
// explosion) and their label; the damage numbers and the gems they leave;
// the spawner's cadence, cap and choice of kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/CombatFixture.h"
#include "JiaoBen/DiRenYiDong.h"
#include "JiaoBen/Direnkouxuetanchuang.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "platform/store/StorePart.h"

using combat_test::CombatField;
using combat_test::kFrame;

namespace {

// Adds nothing to CombatField, which supplies the scene, the handles (zb, spawner, player, craft,
// launcher, e) and the helpers setLevel, enemy, noBonuses and frames. Suites that need saved
// values in place derive from CombatField themselves and override presets.
class EnemyTest : public CombatField {};

// Gives the amount of the newest damage number, signed as shown: a hit of 400 reads -400. With no
// popup it gives NAN, which equals nothing, so a comparison fails instead of reading through a
// null pointer.
float lastPopup() {
    Direnkouxuetanchuang* p = Direnkouxuetanchuang::Drenkouxuetanchuang();
    return p ? p->kouxueliang : NAN;
}

std::string lastPopupText() {
    Direnkouxuetanchuang* p = Direnkouxuetanchuang::Drenkouxuetanchuang();
    return p && p->quxuetext ? p->quxuetext->text : "<none>";
}

}  // namespace

// ---------------------------------------------------------------- hit points and damage

TEST_F(EnemyTest, HitPointsComeFromTheLevelAtTheStart) {
    // The rows fit 3 points a level up to 9 and half the square plus 5 from 10: level 200 gives
    // 40000 / 2 + 5 = 20005. At 50000 the square, 2500000000, wraps to -1794967296, whose half
    // plus 5 is the negative value checked at the end. 112500005 has no exact float; both sides
    // round to 112500008.
    const struct {
        int32_t level;
        float hp;
    } cases[] = {{1, 3}, {9, 27}, {10, 55}, {100, 5005}, {200, 20005}, {15000, 112500005.0f}};
    for (auto c : cases) {
        setLevel(c.level);
        DiRen& d = enemy();
        // A new enemy starts full: hp, what is left, equals hp1, the maximum that the label's unit
        // and the bar's width are worked out from.
        EXPECT_EQ(d.hp, c.hp) << "level " << c.level;
        EXPECT_EQ(d.hp1, c.hp) << "level " << c.level;
    }
    // Computed in 32 bits: far above the level ceiling the square wraps round instead of trapping.
    EXPECT_EQ(DiRen::hitPointsForLevel(50000), -897483643);
}

TEST_F(EnemyTest, BulletDamageMultiplierByLevelBand) {
    // Each boundary is tested on both sides. Level 1000 is a band of its own, at half damage,
    // between the full damage of 999 and the 0.4 of 1001; from there the share falls by a tenth
    // every thousand levels, and above 5000 nothing is left of it.
    const struct {
        int32_t level;
        float damage;  // of 1000
    } cases[] = {{1, 1000},    {500, 1000},  {501, 1000},  {999, 1000}, {1000, 500}, {1001, 400},
                 {2000, 400},  {2001, 300},  {3000, 300},  {3001, 200}, {4000, 200}, {4001, 100},
                 {5000, 100},  {5001, 0},    {15000, 0}};
    for (auto c : cases) {
        setLevel(c.level);
        DiRen& d = enemy();
        // The flat bonuses are added after the level's share, so any left standing would spoil the
        // table: 30 extra at level 2001 would read 330 instead of 300.
        noBonuses();
        zb->zidanshanghai = 1000;
        // The loss is measured as a difference because the starting points vary with the level. It
        // is not clipped to what is left: at level 1 an enemy with 3 points ends at -997.
        float before = d.hp;
        d.direnkouxue();
        EXPECT_FLOAT_EQ(before - d.hp, c.damage) << "level " << c.level;
        EXPECT_FLOAT_EQ(lastPopup(), -c.damage) << "level " << c.level;
    }
}

TEST_F(EnemyTest, BulletHitAddsEveryFlatBonus) {
    setLevel(1200);
    DiRen& d = enemy();
    noBonuses();
    zb->zidanshanghai = 1000;
    zb->zhuanshengcishu1 = 1;
    zb->zhuanshengshanghai = 30;
    float before = d.hp;
    d.direnkouxue();
    // At level 1200 the share is 0.4, so 1000 gives 400; the single rebirth adds 1000 and
    // zhuanshengshanghai its 30, which makes 1430.
    EXPECT_FLOAT_EQ(before - d.hp, 1430);
    EXPECT_EQ(lastPopupText(), "-1430.0");

    // Above level 5000 only the bonuses hurt; without them the number shows zero.
    setLevel(5001);
    DiRen& strong = enemy();
    noBonuses();
    zb->zidanshanghai = 1e6f;
    before = strong.hp;
    strong.direnkouxue();
    EXPECT_EQ(strong.hp, before);
    // Negating a floating zero gives minus zero, which printf-style formatting writes as "-0.0";
    // the text has to come out without the sign.
    EXPECT_EQ(lastPopupText(), "0.0");
    zb->zhenshangcishu1000 = 2;
    zb->zhenshang2000 = 7;
    zb->zhuanshengzhenshang = 5;
    strong.direnkouxue();
    // The first hit took nothing, so before still holds the full points. The two in
    // zhenshangcishu1000 bring 2000, and the 7 and the 5 are added as they are: 2012. The million
    // in zidanshanghai still counts for nothing.
    EXPECT_FLOAT_EQ(before - strong.hp, 2012);
}

TEST_F(EnemyTest, BulletHitTakesEachTermOffOnItsOwnInSinglePrecision) {
    // Near 1e8 a float steps by 8: two separate 3s round away, their sum of 6 would not.
    setLevel(1);
    DiRen& d = enemy();
    noBonuses();
    // Half the step of 8 is 4, so 1e8 - 3 rounds back to 1e8, and so does the second subtraction.
    // Taking 6 off at once would land on 99999992. Gathering the terms into one sum before
    // subtracting would therefore change the outcome of a hit.
    d.hp = d.hp1 = 1e8f;
    zb->zidanshanghai = 3;
    zb->zhuanshengshanghai = 3;
    d.direnkouxue();
    EXPECT_EQ(d.hp, 1e8f);
    EXPECT_EQ(lastPopup(), -6);

    // The shown amount is summed in floats too: in doubles it would reach 100000008.
    zb->zidanshanghai = 1e8f;
    // The 3 in zhuanshengshanghai still stands from the first hit, so two terms of 3 follow the
    // 1e8. Added one at a time in floats, each is lost to rounding.
    zb->zhuanshengzhenshang = 3;
    d.direnkouxue();
    EXPECT_EQ(lastPopup(), -1e8f);
}

TEST_F(EnemyTest, MagicCircleDamageByLevelBandWithoutBonuses) {
    // The circle has its own bands, not the bullet's: half up to level 500, then 0.3 to 1000, 0.2
    // to 2000, 0.1 to 3000 and 0.05 to 5000. Above that it does nothing.
    const struct {
        int32_t level;
        float damage;  // of 1000
    } cases[] = {{500, 500}, {501, 300},  {1000, 300}, {1001, 200}, {2000, 200},
                 {2001, 100}, {3000, 100}, {3001, 50},  {5000, 50},  {5001, 0}};
    for (auto c : cases) {
        setLevel(c.level);
        DiRen& d = enemy();
        noBonuses();
        zb->zidanshanghai = 1000;
        zb->zhuanshengshanghai = 999;  // not added by the circle
        // Set beforehand so that the last check means something: a laser tick clears this mark
        // when it hits, and the circle must not use up a hit that belongs to the laser.
        d.isJiguang = true;
        float before = d.hp;
        d.DirenMofazhenkouxue();
        EXPECT_FLOAT_EQ(before - d.hp, c.damage) << "level " << c.level;
        EXPECT_FLOAT_EQ(lastPopup(), -c.damage) << "level " << c.level;
        EXPECT_TRUE(d.isJiguang) << "the circle leaves the laser mark alone";
    }
}

TEST_F(EnemyTest, MagicCircleHurtsAtMostOnceEveryOneAndAHalfSeconds) {
    launcher->fashejiange = 1e9f;  // no shots: only the circle hurts
    zb->zidanshanghaiZhuanhuan = zb->zidanshanghai = 10;  // the tick recomputes it from the base
    zb->jinenggongji = 1;
    zb->playDengji = 89;  // the circle at its full size, 300 round the craft
    craft->transform().setPosition({0, 0, 0});
    setLevel(1);

    // Starts 280 from the craft, within the circle's 300, and walks inwards at about 45 a second.
    // It therefore stays in reach for the whole test, and only the timing decides when it is hurt.
    DiRen& old = enemy({0, 280, 0});
    old.hp = old.hp1 = 1000;
    frames(100);  // older than 1.5 s before the circle is there
    ASSERT_EQ(old.hp, 1000);

    zb->isLingquMofazhen = 1;  // claimed: the circle shows on the next tick
    // 200 across and 150 up is 250 from the craft, also inside the circle from the start. Age is
    // what sets this enemy apart from the old one, not distance.
    DiRen& young = enemy({-200, 150, 0});
    young.hp = young.hp1 = 1000;
    std::vector<int> oldHits, youngHits;
    for (int f = 1; f <= 200; ++f) {
        // Reading both enemies' points on either side of a frame dates each hit by its frame
        // number. The 200 frames last 3.33 s: room for hits near 0, 1.5 and 3 s on the old enemy
        // and near 1.5 and 3 s on the young one.
        float o = old.hp, y = young.hp;
        e.runFrame(kFrame);
        if (old.hp < o) oldHits.push_back(f);
        if (young.hp < y) youngHits.push_back(f);
    }
    // An assertion rather than an expectation, since the lines below index into the list and would
    // read past its end if no hit had landed.
    ASSERT_EQ(oldHits.size(), 3u);
    EXPECT_LE(oldHits[0], 10) << "an old enemy is hurt as soon as it is inside";
    for (size_t i = 1; i < oldHits.size(); ++i) EXPECT_NEAR((oldHits[i] - oldHits[i - 1]) * kFrame, 1.5f, 0.05f);
    ASSERT_EQ(youngHits.size(), 2u);
    EXPECT_NEAR(youngHits[0] * kFrame, 1.5f, 0.05f) << "a young one waits until it is 1.5 s old";
    EXPECT_EQ(old.hp, 1000 - 3 * 5);  // half the damage each time at level 1
}

TEST_F(EnemyTest, WingmanHitIsFixedAndGrowsWithItsEnhancements) {
    setLevel(3000);
    DiRen& d = enemy();
    // Two enhancements bring the hit to 500000. Level 3000 would cut a bullet to 0.3 of its
    // damage, while the wingman's figure is checked as it stands. The enemy has 4500005 points
    // there, so it survives.
    zb->isQiangHualiaoji = 2;
    float before = d.hp;
    d.Direnliaojikouxue();
    EXPECT_FLOAT_EQ(before - d.hp, 500000);
    EXPECT_EQ(lastPopupText(), "-500000.0");
}

TEST_F(EnemyTest, LaserTickHurtsOnlyInItsWeaponModesAndOnlyWhileMarked) {
    setLevel(1);
    zb->zidanshanghaiZhuanhuan = zb->zidanshanghai = 0.25f;  // the tick recomputes it from the base
    zb->jinenggongji = 1;
    for (int32_t mode : {1, 2, 3, 6}) {
        zb->wuqi = mode;
        DiRen& d = enemy();
        // Far more points than the test can take, so that the enemy outlives the ticks; the 3
        // points of level 1 would leave little margin.
        d.hp = d.hp1 = 1000;
        d.isJiguang = true;
        // Time for the first tick, due at 0.04 s, and in mode 3 for a second one as well. That the
        // loss is still exactly one hit shows that the cleared mark holds the next one back.
        frames(6);  // 0.1 s
        float lost = 1000 - d.hp;
        if (mode == 1) {
            EXPECT_EQ(lost, 0) << "mode 1 has no tick";
        } else {
            // One hit, and the hit clears the mark until an overlap sets it again.
            EXPECT_GT(lost, 0) << "mode " << mode;
            EXPECT_FALSE(d.isJiguang) << "mode " << mode;
            EXPECT_FLOAT_EQ(lost, zb->zidanshanghai) << "mode " << mode;
        }
        e.destroy(d.gameObject());
    }
}

TEST_F(EnemyTest, LaserAndAreaTicksKeepTheirPeriodWhileTheOverlapLasts) {
    // Frames of 3.5 ms keep every period clear of a frame edge: 0.05 s falls in
    // the 15th frame, 0.04 s in the 12th and 0.048 s in the 14th.
    const float dt = 0.0035f;
    // The gap is the first frame count that reaches the period. Mode 2: 14 frames make 49 ms, 15
    // make 52.5, past 50. Mode 3: 11 make 38.5 ms, 12 make 42, past 40. Mode 6: 13 make 45.5 ms,
    // 14 make 49, past 48.
    const struct {
        int32_t mode;
        int gap;
    } cases[] = {{2, 15}, {3, 12}, {6, 14}};
    setLevel(1);
    zb->zidanshanghaiZhuanhuan = zb->zidanshanghai = 0.25f;  // the tick recomputes it from the base
    zb->jinenggongji = 1;
    for (auto c : cases) {
        zb->wuqi = c.mode;
        DiRen& d = enemy();
        // At a million a float still steps by 0.0625, so a loss of 0.25 is exact and the
        // comparison below sees each hit. Much larger points would swallow it.
        d.hp = d.hp1 = 1e6f;
        std::vector<int> hits;
        for (int f = 1; f <= 80; ++f) {
            // Each hit clears the mark, so it has to be set again before every frame; set once, it
            // would give a single hit and no gaps to measure.
            d.isJiguang = true;  // an overlap that goes on through every step
            float before = d.hp;
            e.runFrame(dt);
            if (d.hp < before) hits.push_back(f);
        }
        // In 80 frames mode 2 hits at 12, 27, 42, 57 and 72, mode 3 every 12 frames up to 72, and
        // mode 6 at 12, 26, 40, 54 and 68. Fewer than four hits would make the gap check nearly
        // empty.
        ASSERT_GE(hits.size(), 4u) << "mode " << c.mode;
        EXPECT_EQ(hits[0], 12) << "the first tick comes at 0.04 s in every mode";
        for (size_t i = 1; i < hits.size(); ++i) EXPECT_EQ(hits[i] - hits[i - 1], c.gap) << "mode " << c.mode;
        e.destroy(d.gameObject());
    }
}

// ---------------------------------------------------------------- walking

TEST_F(EnemyTest, WalksInPulsesWhoseSlowFactorFollowsTheLevel) {
    const struct {
        int32_t level;
        float slow;
    } cases[] = {{9, 0.5f}, {10, 0.6f}, {29, 0.6f}, {30, 0.7f}};
    for (auto c : cases) {
        setLevel(c.level);
        // With the craft at the origin and the enemy straight above it, the whole walk shows in y.
        // At 45 a second the run of roughly eight seconds covers less than 360 of the 1800 units,
        // so the enemy does not arrive during a window.
        craft->transform().setPosition({0, 0, 0});
        DiRen& d = enemy({0, 1800, 0});
        // Runs n frames and returns the mean speed over them. A change of pace inside the window
        // would blend two speeds, so the calls are spaced round the changes.
        auto walked = [&](int n) {
            float y0 = d.transform().position().y;
            frames(n);
            return (y0 - d.transform().position().y) / (n * kFrame);
        };
        // Three seconds at full speed, then two slow and one fast, over and
        // over; the windows keep clear of the switching frames.
        EXPECT_NEAR(walked(170), 45, 0.01f) << "level " << c.level;
        // Full speed ends at frame 180. The first window stops at 170 and this skip resumes at
        // 190; the slow window runs to 290, before the change at 300. The next fast window is 310
        // to 350, before the change at 360, and the last slow one 370 to 470.
        frames(20);
        EXPECT_NEAR(walked(100), 45 * c.slow, 0.01f) << "level " << c.level;
        frames(20);
        EXPECT_NEAR(walked(40), 45, 0.01f) << "level " << c.level;
        frames(20);
        EXPECT_NEAR(walked(100), 45 * c.slow, 0.01f) << "level " << c.level;
        e.destroy(d.gameObject());
    }
}

TEST_F(EnemyTest, SpeedRisesWithTheLevelFromTheNextFrame) {
    // Rows stand on both sides of most steps. The speed rises by 10 at 1001, 1501, 2501, 3501,
    // 4501 and 5501, and once more between 1501 and 2500, where it goes from 65 to 75.
    const struct {
        int32_t level;
        float speed;
    } cases[] = {{1000, 45}, {1001, 55}, {1500, 55}, {1501, 65}, {2500, 75}, {2501, 85},
                 {3500, 85}, {3501, 95}, {4500, 95}, {4501, 105}, {5500, 105}, {5501, 115}};
    for (auto c : cases) {
        setLevel(c.level);
        DiRen& d = enemy({0, 1800, 0});
        EXPECT_EQ(d.speed, c.speed) << "level " << c.level;
        e.destroy(d.gameObject());
    }
}

TEST_F(EnemyTest, StandsWhileTheCraftIsDeadAndLandsOnTheCraftWhenClose) {
    DiRen& d = enemy({0, 300, 0});
    player->isdie = true;
    eng::Vec3 at = d.transform().position();
    frames(30);
    // Compared exactly: a dead craft must stop the walk altogether, so not even a rounding-sized
    // step is allowed in 30 frames.
    EXPECT_EQ(d.transform().position(), at);

    // Closer than one step: the walk lands exactly on the craft, at z 0 (the
    // physics pushes it out again in the next step).
    player->isdie = false;
    craft->transform().setPosition({10, 20, 0});
    // The gap is 0.2 by 0.3, about 0.36, while one frame at 45 a second covers 0.75. A full step
    // would overshoot the craft and turn the enemy back next frame, so the step has to end on the
    // target. The z of 5 must be dropped too.
    DiRen& close = enemy({10.2f, 20.3f, 5});
    e.runFrame(kFrame);
    EXPECT_EQ(close.transform().position(), (eng::Vec3{10, 20, 0}));
}

TEST_F(EnemyTest, MoverWalksAtItsTargetInThePlaneAndStopsForGoodWhenClose) {
    // The stop test measures in three dimensions, so a target off the plane
    // by more than the stop distance is never close enough.
    const struct {
        float targetZ;
        bool stops;
    } cases[] = {{0, true}, {5, false}};
    for (auto c : cases) {
        eng::GameObject& target = e.createObject("mubiao");
        target.transform().setPosition({300, 400, c.targetZ});
        eng::GameObject& o = e.createObject("yidong");
        o.transform().setPosition({0, 0, 3});
        auto& m = o.addComponent<DiRenYiDong>();
        m.player = &target;
        // The target lies 300 by 400 away, a distance of 500. The first step of 10 splits into 6
        // and 8, and the starting z of 3 is flattened to 0.
        m.speed = 600;  // 10 a frame
        m.stop = 2;
        frames(1);
        eng::Vec3 p = o.transform().position();
        EXPECT_NEAR(p.x, 6, 1e-3f);
        EXPECT_NEAR(p.y, 8, 1e-3f);
        EXPECT_EQ(p.z, 0);
        // The 500 units take 50 frames at 10 each, so after 61 the mover has arrived and its stop
        // test has run several times. With the target at z 0 the distance is 0, under 2; with z 5
        // it stays at 5 and does not trigger.
        frames(60);
        EXPECT_EQ(o.transform().position(), (eng::Vec3{300, 400, 0})) << "lands on the target";

        // Sending the target back to the origin tells the two cases apart. The stopped mover has
        // speed 0 and stays put; the other covers 100 units in ten frames, 80 of them down y,
        // which leaves it at 320.
        target.transform().setPosition({0, 0, c.targetZ});
        frames(10);
        p = o.transform().position();
        if (c.stops) {
            EXPECT_EQ(m.speed, 0);
            EXPECT_EQ(p, (eng::Vec3{300, 400, 0})) << "stopped for good";
        } else {
            EXPECT_EQ(m.speed, 600);
            EXPECT_NEAR(p.y, 400 - 80, 0.1f) << "still following";
        }
        e.destroy(o);
        e.destroy(target);
    }
}

// ---------------------------------------------------------------- death

TEST_F(EnemyTest, DeathPaysOnceRaisesTheStageAndLeavesAnExplosion) {
    setLevel(35);
    // Level 35 belongs to stage 2, so starting from 1 lets the death raise it. The raised value
    // must also reach the store, where the later check uses -1 as the default to tell a missing
    // entry from a real one.
    zb->zhuan = 1;
    zb->shadishu = 0;
    zb->siwangshengji = 0;
    zb->isguaiwuzidongshengji = true;
    zb->zhuanshengcishu1 = 0;
    zb->jinengjinbi = 1;
    const int32_t coins = zb->jinbishu;
    DiRen& d = enemy();
    // The enemy is gone once the frame ends, and the reference d with it. From then on only this
    // handle may be asked about it.
    eng::ObjectRef ref(&d.gameObject());
    d.hp = 0;
    e.runFrame(kFrame);
    EXPECT_FALSE(ref) << "removed at the end of the frame";
    EXPECT_EQ(zb->shadishu, 1);
    EXPECT_EQ(zb->siwangshengji, 1);
    EXPECT_EQ(zb->jinbishu, coins + 35) << "level 35 pays 35 coins without rebirths or multipliers";
    EXPECT_FALSE(zb->isdirensiwang);
    EXPECT_EQ(zb->zhuan, 2);
    EXPECT_EQ(eng::storeOf(e).getInt("zhuan", -1), 2);
    EXPECT_EQ(countNamed("diren_boom"), 1);
}

TEST_F(EnemyTest, StageFollowsTheLevelBandAndIsNeverLoweredAboveLevelTen) {
    // Below level 10 the stage drops to 0 whatever it was. From 10 on it is the larger of the old
    // value and the band's: 1 from 10, 2 from 30, 3 from 60, 4 from 90, 5 from 120 and 6 from 150.
    // The last row keeps 4 although its band gives 1.
    const struct {
        int32_t level, before, after;
    } cases[] = {{9, 3, 0},  {10, 0, 1},  {29, 0, 1},  {30, 0, 2},  {59, 1, 2},  {60, 0, 3},
                 {90, 0, 4}, {120, 0, 5}, {149, 0, 5}, {150, 0, 6}, {5000, 2, 6}, {10, 4, 4}};
    for (auto c : cases) {
        setLevel(c.level);
        DiRen& d = enemy();
        zb->zhuan = c.before;  // the manager reads it back from the save every frame
        d.Die();
        EXPECT_EQ(zb->zhuan, c.after) << "level " << c.level << " from " << c.before;
        // A frame of zero length lets the dead enemy be removed before the next row without moving
        // the clock.
        e.runFrame(0);
    }
}

TEST_F(EnemyTest, GemDropsAboutOnceInTwentyOneMinusTheBand) {
    // Many deaths with the fixed seed: the share of gems sits near the chance.
    const struct {
        // Level 20 is in band 1, where the draw has 20 possible values, 1 to 20. Level 200 is in
        // band 6, with the 15 values from 6 to 20. One value in each range drops a gem, hence 1 in
        // 20 and 1 in 15. Level 5 lies below the bands.
        int32_t level;
        int chanceIn;  // 0: never
    } cases[] = {{5, 0}, {20, 20}, {200, 15}};
    for (auto c : cases) {
        setLevel(c.level);
        const int gemsBefore = zb->lvbaoshi;
        int drops = 0;
        const int deaths = 3000;
        for (int i = 0; i < deaths; ++i) {
            DiRen& d = enemy();
            // Gems of earlier deaths are still lying or flying about, so only the change across
            // this one call counts.
            int before = countNamed("lvbaoshi");
            d.Die();
            drops += countNamed("lvbaoshi") - before;
            e.runFrame(kFrame);
        }
        if (c.chanceIn == 0) {
            EXPECT_EQ(drops, 0);
            EXPECT_EQ(zb->lvbaoshi, gemsBefore);
        } else {
            // 3000 deaths give 150 gems expected at level 20 and 200 at level 200. The square root
            // approximates the standard deviation, so four of them allow about 49 either way for
            // 150 and 57 for 200.
            double expected = double(deaths) / c.chanceIn;
            EXPECT_NEAR(drops, expected, 4 * std::sqrt(expected)) << "level " << c.level;
            EXPECT_GT(zb->lvbaoshi, gemsBefore);
        }
        // Two seconds outlast a gem's 1.7, so the next level starts with an empty field.
        frames(120);  // the gems go
    }
}

TEST_F(EnemyTest, GemRollIsOneDrawFromTheBandToTwenty) {
    // A seeded run must drop the same gems: the roll is one draw in [band, 21)
    // and only 20 drops, so a copy of the generator foretells every death.
    const struct {
        int32_t level, band;
    } cases[] = {{10, 1},  {29, 1},  {30, 2},  {59, 2},  {60, 3},  {89, 3},
                 {90, 4},  {119, 4}, {120, 5}, {149, 5}, {150, 6}, {40000, 6}};
    for (auto c : cases) {
        setLevel(c.level);
        int foretold = 0, wrong = 0;
        for (int i = 0; i < 150; ++i) {
            DiRen& d = enemy();
            // Copied after the enemy is made and just before it dies, so the copy holds the very
            // state the roll starts from. Drawing from the copy does not advance the engine's
            // generator. Any draw added to the death ahead of the roll would break the forecast.
            eng::Random copy = e.random();
            const bool gem = copy.rangeInt(c.band, 21) == 20;
            const int32_t gems = zb->lvbaoshi;
            const int before = countNamed("lvbaoshi");
            d.Die();
            const bool dropped = countNamed("lvbaoshi") > before;
            foretold += gem;
            // A death counts as wrong if the gem object does not match the forecast, or if the gem
            // total changed without a drop or stayed the same despite one.
            wrong += dropped != gem || (zb->lvbaoshi != gems) != gem;
            e.runFrame(kFrame);
        }
        // Without a single forecast gem the check below would show only that none dropped. Band 1
        // gives about 7 gems in 150 deaths, band 6 about 10.
        EXPECT_GT(foretold, 0) << "level " << c.level;
        EXPECT_EQ(wrong, 0) << "level " << c.level << " band " << c.band;
    }
}

TEST_F(EnemyTest, GemRewardGrowsWithRebirths) {
    // Gems rise to 2 at 6 rebirths, 3 at 21 and 4 at 31. The hit points gained are the rebirths
    // plus 1, 3, 6 or 10 for the same tiers: 21 rebirths give 21 + 6 = 27. The fixed 2 and 3 below
    // are added to the gems on top of the tier.
    const struct {
        int32_t rebirths, gems, maxHp;
    } cases[] = {{0, 1, 1}, {5, 1, 6}, {6, 2, 9}, {20, 2, 23}, {21, 3, 27}, {30, 3, 36}, {31, 4, 41}};
    DiRen& d = enemy();
    for (auto c : cases) {
        zb->zhuanshengcishu1 = c.rebirths;
        zb->ziyuanbeishu = 2;
        zb->jinengbaoshi = 3;
        zb->lvbaoshi = 100;
        player->playZongHp = 1000;
        d.zengjiabaoshi();
        EXPECT_EQ(zb->lvbaoshi, 100 + 2 + 3 + c.gems) << "rebirths " << c.rebirths;
        EXPECT_EQ(player->playZongHp, 1000 + c.maxHp) << "rebirths " << c.rebirths;
    }
    // The last row's 31 rebirths still apply, so the reward is 2 + 3 + 4 = 9 and the total wraps
    // to -2147483640.
    zb->lvbaoshi = INT32_MAX;  // the sums wrap, they do not trap
    d.zengjiabaoshi();
    EXPECT_LT(zb->lvbaoshi, 0);
}

// ---------------------------------------------------------------- label

TEST_F(EnemyTest, LabelUnitFollowsTheMaximum) {
    // The maximum picks the unit and the current points are divided by it, so the unit does not
    // change as an enemy is worn down: 9000 of 20005 reads 0.90万, while 9999 of 9999 stays plain.
    // 万 starts at a maximum of 10000 and 亿 at 1e8, which is why 5e7 appears in both.
    const struct {
        float hp, hp1;
        const char* text;
    } cases[] = {{27, 27, "27.00"},          {9999, 9999, "9999.00"},         {9000, 20005, "0.90万"},
                 {10000, 10000, "1.00万"},   {5e7f, 99999000, "5000.00万"}, {5e7f, 1e8f, "0.50亿"},
                 {112500005.0f, 112500005.0f, "1.13亿"}};
    for (auto c : cases) EXPECT_EQ(DiRen::hpText(c.hp, c.hp1), c.text) << c.hp << " of " << c.hp1;

    setLevel(200);
    DiRen& d = enemy();
    d.hp = 9000;
    e.runFrame(kFrame);
    EXPECT_EQ(d.hpxianshi->text, "0.90万");
    eng::Vec3 bar = d.xuetiao->transform().localScale;
    // The bar is 0.5 wide when full and shrinks with the share left, 9000 of 20005, to about
    // 0.225; its height stays the same.
    EXPECT_FLOAT_EQ(bar.x, 0.5f / 20005 * 9000);
    EXPECT_FLOAT_EQ(bar.y, 0.06f);
}

// ---------------------------------------------------------------- popups and gems

TEST_F(EnemyTest, EachHitShowsItsOwnRisingNumberForAMoment) {
    DiRen& d = enemy({0, 1500, 0});
    noBonuses();
    zb->zidanshanghai = 12.34f;
    d.direnkouxue();
    // Taken before the second hit, because the lookup hands out the newest popup. Both texts are
    // read only afterwards, so a popup that was reused or followed the later damage value would
    // show up.
    Direnkouxuetanchuang* first = Direnkouxuetanchuang::Drenkouxuetanchuang();
    zb->zidanshanghai = 7;
    d.direnkouxue();
    Direnkouxuetanchuang* second = Direnkouxuetanchuang::Drenkouxuetanchuang();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->quxuetext->text, "-12.3");
    EXPECT_EQ(second->quxuetext->text, "-7.0");

    eng::ObjectRef popup(&first->gameObject());
    float y0 = popup->transform().position().y;
    // At 50 units a second, 12 frames raise the number by 10. The tolerance of 0.5 is less than
    // the 0.83 it moves in one frame.
    frames(12);  // 0.2 s
    ASSERT_TRUE(popup);
    EXPECT_NEAR(popup->transform().position().y - y0, 50 * 0.2f, 0.5f);
    frames(14);
    EXPECT_FALSE(popup) << "gone 0.4 s after it started";
}

TEST_F(EnemyTest, GemRestsThenFliesAtTheCraftAndVanishes) {
    craft->transform().setPosition({0, 0, 0});
    // This enemy only lends its gem template; the gem itself is made straight above the craft, so
    // its flight shows in y alone.
    DiRen& d = enemy({1000, 1500, 0});
    eng::GameObject& gem = e.instantiate(d.lvbaoshi, {0, 1000, 0});
    eng::ObjectRef ref(&gem);
    frames(42);  // 0.7 s: still where it fell
    EXPECT_NEAR(ref->transform().position().y, 1000, 0.01f);
    frames(30);  // half a second of flight
    // The flight begins at 0.7 s and covers 700 units a second: 350 in these 30 frames. The
    // tolerance of 14 allows for one frame's move of 11.7 where the flight begins.
    EXPECT_NEAR(ref->transform().position().y, 1000 - 700 * 0.5f, 14);
    frames(30);
    ASSERT_TRUE(ref);
    // One second of flight ends 300 units short of the craft at the origin, so the gem goes by its
    // age and not by arriving.
    EXPECT_GE(ref->transform().position().y, 300 - 1) << "at most 700 units closer";
    frames(3);
    EXPECT_FALSE(ref) << "gone 1.7 s after it started";
}

// ---------------------------------------------------------------- spawner

TEST_F(EnemyTest, SpawnerTriesEveryThirteenthFrameAtTwoTenths) {
    // In the spawner isBoss is the switch that lets it work: while it is false, nothing is made.
    spawner->isBoss = true;
    spawner->timer = 0;
    int made = 0;
    std::vector<int> at;
    for (int f = 1; f <= 52; ++f) {
        int before = int(spawner->gameObject().children().size());
        e.runFrame(kFrame);
        if (int(spawner->gameObject().children().size()) > before) at.push_back(f);
        made = int(spawner->gameObject().children().size());
    }
    // Twelve frames add up to about 0.2 s, yet each attempt falls in the thirteenth. The timer
    // restarts from zero after an attempt, with nothing carried over, so the spacing stays at 13.
    EXPECT_EQ(at, (std::vector<int>{13, 26, 39, 52}));
    EXPECT_EQ(made, 4);
    EXPECT_EQ(e.countWithTag("diren"), 4);
}

TEST_F(EnemyTest, SpawnIntervalUpgradeShrinksItByFivePercentUntilItsFloor) {
    spawner->shuadijiange = 0.2f;
    spawner->shuadihuafei = 500;
    // 44 cuts leave 0.2 * 0.95^44 = 0.020935. The next would give 0.01989, below the floor, so it
    // is held at 0.02, and from then on the interval stays there.
    for (int i = 0; i < 44; ++i) spawner->shuaxinsudu();
    EXPECT_NEAR(spawner->shuadijiange, 0.020935f, 1e-6f);
    EXPECT_EQ(spawner->shuadihuafei, 236058) << "each price is 1.15 times the last, rounded down, plus 1";
    spawner->shuaxinsudu();
    EXPECT_EQ(spawner->shuadijiange, 0.02f);
    EXPECT_EQ(spawner->shuadihuafei, 1299999999) << "a price no one can pay ends the upgrades";
    spawner->shuaxinsudu();
    EXPECT_EQ(spawner->shuadijiange, 0.02f);
}

TEST_F(EnemyTest, SpawnerMakesAtMostOnePerFrameAndNothingWhileOff) {
    // Some sixteen such intervals fit into one frame, yet 30 frames must give 30 enemies and not
    // hundreds.
    spawner->shuadijiange = 0.001f;
    spawner->isBoss = false;
    frames(30);
    EXPECT_EQ(spawner->gameObject().children().size(), 0u);
    spawner->isBoss = true;
    frames(30);
    EXPECT_EQ(spawner->gameObject().children().size(), 30u);
}

TEST_F(EnemyTest, SpawnerCapsThePopulationAndStillUsesUpTheAttempt) {
    EXPECT_EQ(spawner->Num, 2);
    // Num1 is half the level, rounded down and held at 250: 499 gives 249 and 12000 gives 250. The
    // zero-length frame lets the spawner work it out without the timer moving.
    const struct {
        int32_t level;
        int32_t num1;
    } allowance[] = {{1, 0}, {2, 1}, {499, 249}, {500, 250}, {12000, 250}};
    for (auto c : allowance) {
        setLevel(c.level);
        e.runFrame(0);
        EXPECT_EQ(spawner->Num1, c.num1) << "level " << c.level;
    }

    setLevel(1);
    // The cap is 150 plus Num plus Num1, so 150 - 147 + 0 = 3 at level 1. A small cap is reached
    // in three attempts, frames 13, 26 and 39.
    spawner->Num = -147;  // a cap of 3 at level 1
    spawner->isBoss = true;
    frames(13 * 3);
    ASSERT_EQ(spawner->gameObject().children().size(), 3u);
    frames(13);
    EXPECT_EQ(spawner->gameObject().children().size(), 3u);
    EXPECT_EQ(spawner->timer, 0) << "the attempt at the cap is used up";

    // Makes room just after a refused attempt. Had the spawner kept that attempt pending, the gap
    // would be filled on the next frame instead of the thirteenth.
    e.destroy(*spawner->gameObject().children().front().get());
    frames(12);
    EXPECT_EQ(spawner->gameObject().children().size(), 2u) << "the next attempt comes a full interval later";
    frames(1);
    EXPECT_EQ(spawner->gameObject().children().size(), 3u);
}

class SavedAllowanceTest : public CombatField {
protected:
    // Writes the entry before the spawner reads its save. Without one Num starts at 2, so a 7 can
    // only have come from the store.
    void presets(eng::Store& s) override { s.setInt("guaiwushuliang", 7); }
};

TEST_F(SavedAllowanceTest, SpawnerLoadsTheAllowanceWonFromBosses) {
    EXPECT_EQ(spawner->Num, 7);
}

// Saved values no game reaches (a damaged or edited save) are read as ones it can play.
class OutOfPlayAllowanceTest : public CombatField, public ::testing::WithParamInterface<std::pair<int32_t, int32_t>> {
protected:
    // The pair's first number is what was saved, its second what the spawner must make of it.
    void presets(eng::Store& s) override { s.setInt("guaiwushuliang", GetParam().first); }
};

TEST_P(OutOfPlayAllowanceTest, IsHeldToWhatBossesCanWin) {
    EXPECT_EQ(spawner->Num, GetParam().second);
    // The population stays within the cap whatever was saved.
    spawner->isBoss = true;
    // One enemy a frame for 400 frames is more than the cap lets through, so the limit is really
    // reached.
    spawner->shuadijiange = 0.001f;
    frames(400);
    EXPECT_EQ(int64_t(spawner->gameObject().children().size()), std::min<int64_t>(400, spawner->populationCap()));
    EXPECT_LE(spawner->populationCap(), ShuaXin::kNumCeiling + 150);
}

// 50 and 51 stand on either side of the ceiling, 0 and -5 on either side of the floor. INT32_MAX
// shows why the value is held on reading: adding 150 to it does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(Saved, OutOfPlayAllowanceTest,
                         ::testing::Values(std::pair{50, 50}, std::pair{51, 50}, std::pair{INT32_MAX, 50},
                                           std::pair{0, 0}, std::pair{-5, 0}, std::pair{INT32_MIN, 0}));

class NonFiniteSaveTest : public CombatField {
protected:
    // NaN fails every ordered comparison, so a timer checked against it would not come due, and an
    // infinite interval is not reached either. Such values can pass a plain range check, so each
    // must be replaced by its default.
    void presets(eng::Store& s) override {
        s.setFloat("fashejiange", std::numeric_limits<float>::quiet_NaN());
        s.setFloat("shuadijiange", std::numeric_limits<float>::infinity());
        s.setFloat("shanghai", -std::numeric_limits<float>::infinity());
        s.setFloat("gongjidengji", std::numeric_limits<float>::quiet_NaN());
    }
};

TEST_F(NonFiniteSaveTest, FloatsReadAsTheirDefaultsAndTheRunPlays) {
    EXPECT_EQ(launcher->fashejiange, 0.5f);
    EXPECT_EQ(spawner->shuadijiange, 0.2f);
    EXPECT_EQ(zb->zidanshanghaiZhuanhuan, 2.0f);
    EXPECT_EQ(zb->gongjidengji, 1.0f);
    spawner->isBoss = true;
    const int32_t kills = zb->shadishu;
    frames(60 * 20);
    EXPECT_GT(spawner->gameObject().children().size(), 0u) << "enemies come";
    EXPECT_GT(zb->shadishu, kills) << "and are shot down";
}

TEST_F(EnemyTest, SpawnerChoosesTheKindByLevel) {
    spawner->shuadijiange = 0.001f;
    // Lifts the cap well above the forty enemies a row makes, so that no attempt is lost to it.
    spawner->Num = 1000;
    const struct {
        int32_t level;
        std::set<std::string> kinds;
    } cases[] = {{150, {"diren"}},  {151, {"diren1"}}, {500, {"diren1"}},
                 {501, {"diren2"}}, {1000, {"diren2"}}, {1001, {"diren", "diren1", "diren2"}}};
    for (const auto& c : cases) {
        setLevel(c.level);
        spawner->isBoss = true;
        frames(40);
        spawner->isBoss = false;
        std::set<std::string> seen;
        // A copy of the list, so destroying the enemies inside the loop cannot disturb what is
        // being walked over.
        std::vector<eng::ObjectRef> kids = spawner->gameObject().children();
        for (const eng::ObjectRef& k : kids) {
            seen.insert(k->name());
            e.destroy(*k.get());
        }
        // Spawning is off and the frame has no length, so this only clears the field. Enemies left
        // from this row would put their kind into the next row's set.
        e.runFrame(0);
        EXPECT_EQ(seen, c.kinds) << "level " << c.level;
    }
}

TEST_F(EnemyTest, SpawnedEnemiesAppearAroundTheSpawnPoints) {
    spawner->isBoss = true;
    spawner->shuadijiange = 0.001f;
    frames(60);
    const eng::ObjectRef* points[] = {&spawner->shuaxin,  &spawner->shuaxin1, &spawner->shuaxin2, &spawner->shuaxin3,
                                      &spawner->shuaxin4, &spawner->shuaxin5, &spawner->shuaxin6, &spawner->shuaxin7,
                                      &spawner->shuaxin8, &spawner->shuaxin9};
    for (const eng::ObjectRef& k : spawner->gameObject().children()) {
        DiRen* d = k->getComponent<DiRen>();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(k->compareTag("diren"));
        // Near one spawn point (it has walked for at most a second since).
        float best = 1e9f;
        eng::Vec3 p = k->transform().position();
        for (auto* sp : points) {
            eng::Vec3 q = (*sp)->transform().position();
            // The larger of the two axis distances fits a square scatter round each point; the
            // nearest of the ten points counts, as the enemy does not record its origin here.
            best = std::min(best, std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y)));
        }
        // 200 for the scatter and 60 for the walk since, which at 45 a second is at most 45.
        EXPECT_LE(best, 200 + 60) << k->name();
    }
}
