// The boss in the real scene: hit points by level, the hit, the contact tick,
// regeneration, death on its own tick, the reward and the level-up, and the
// challenge button that calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "JiaoBen/Boss1.h"
#include "JiaoBen/XinXi.h"
#include "tests/CombatFixture.h"
#include "scene/WorldTuning.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"
#include "platform/store/StorePart.h"
#include "tests/ToastsOnScreen.h"

using combat_test::CombatField;

namespace {

// The text promises 100 kills, a million coins, 100 gems and 2 more on the spawn allowance. The
// death and level-up tests check the same amounts, so a changed reward has to be changed in all
// these places.
constexpr const char* kRewardToast = "杀敌数+100，金币+一百万，宝石+100，刷怪量+2";

// Built on the combat fixture, which supplies the engine, the manager, the craft, the player and
// the spawner. A test writes the boss level to the store if it needs one, calls boss() to get a
// started boss, and then drives it with frames of a chosen length, because its regeneration, touch
// damage and death each wait on a timer.
class BossTest : public CombatField {
protected:
    // A boss made from the manager's template at `at`, started. Far from the
    // craft unless placed near it; it stands still unless told to walk.
    Boss1& boss(eng::Vec3 at = {900, 1500, 0}, bool walks = false) {
        eng::GameObject& o = e.instantiate(zb->boss1, at);
        Boss1* b = o.getComponent<Boss1>();
        EXPECT_NE(b, nullptr);
        // The speed is cleared before the first frame, so a standing boss never takes a step. The
        // frame of zero length lets the boss start and read its level without moving any timer.
        // The level must therefore be in the store before boss() is called, as a later change does
        // not reach this boss.
        if (!walks) b->speed = 0;
        e.runFrame(0);
        return *b;
    }
    std::vector<std::string> toasts() const {
        return toastsOnScreen(e);
    }
    int countBosses() const { return countNamed("boss1"); }
};

}  // namespace

// ---------------------------------------------------------------- hit points and the hit

TEST_F(BossTest, HitPointsAreTwoMillionALevelInWrappingInt32) {
    const struct {
        int32_t level;
        float hp;
        int32_t read;  // what the boss takes from the save: 1 to 61, the levels the game gives
    } cases[] = {{1, 2000000, 1}, {3, 6000000, 3}, {61, 122000000, 61}, {0, 2000000, 1}, {1074, 122000000, 61}};
    EXPECT_EQ(Boss1::hitPointsForLevel(0), 0);
    EXPECT_EQ(Boss1::hitPointsForLevel(1074), -2146967296);
    for (const auto& c : cases) {
        eng::storeOf(e).setInt("xueliang", c.level);
        Boss1& b = boss();
        EXPECT_EQ(b.xueliang, c.read);
        EXPECT_EQ(b.bosshp, c.hp) << c.level;
        EXPECT_EQ(b.bosshp1, c.hp) << c.level;
        e.destroy(b.gameObject());
        e.runFrame(0);
    }
}

TEST_F(BossTest, AHitTakesATenthOfTheDamageThenEachFlatBonusInSinglePrecision) {
    Boss1& b = boss();
    e.log().take();
    // All flat bonuses are cleared first, so the drop of 10 from a damage of 100 is the tenth
    // alone.
    noBonuses();
    zb->zidanshanghai = 100;
    b.Bosskouxue();
    EXPECT_EQ(b.bosshp, 1999990.0f);
    // 2,000,000 less 0.1 is not a float: it lands on the nearest one.
    b.bosshp = 2000000;
    // Floats just below 2,097,152 lie an eighth apart, so 1999999.9 becomes 1999999.875. Doing the
    // sum in double would give another result.
    zb->zidanshanghai = 1;
    b.Bosskouxue();
    EXPECT_EQ(b.bosshp, 1999999.875f);
    b.bosshp = 2000000;
    // With no bullet damage the five bonuses stand alone. Two of zhuanshengcishu1 count 1000 each,
    // and the total is 7,530, leaving 1,992,470.
    zb->zidanshanghai = 0;
    zb->zhuanshengcishu1 = 2;       // 2000
    zb->zhuanshengshanghai = 30;
    zb->zhuanshengzhenshang = 500;
    zb->zhenshangcishu1000 = 1;     // 1000
    zb->zhenshang2000 = 4000;
    b.Bosskouxue();
    EXPECT_EQ(b.bosshp, 2000000.0f - 2000 - 30 - 500 - 1000 - 4000);
    std::vector<eng::Log::Line> lines = e.log().take();
    ASSERT_EQ(lines.size(), 3u) << "one line a hit";
    for (const eng::Log::Line& l : lines) EXPECT_EQ(l.text, "boss口血了");
}

TEST_F(BossTest, BulletsHitItAndTheCraftTurnsToItAndFires) {
    craft->transform().setPosition({0, 0, 0});
    Boss1& b = boss({0, scene::world::kCraftSenseRadius + 30, 0});  // its body reaches into the sensing area
    e.log().take();
    // A flash lasts only a short time, so the highest count over all the frames is kept. The count
    // after the last frame could well be 0.
    int flashes = 0;
    for (int i = 0; i < 120; ++i) {
        e.runFrame(combat_test::kFrame);
        flashes = std::max(flashes, countNamed("boss1zhongdan"));
    }
    ASSERT_FALSE(player->dr.empty()) << "the craft senses the boss";
    EXPECT_EQ(player->diren1.get(), &b.gameObject());
    EXPECT_TRUE(player->playPengzhuang);
    size_t hits = 0;
    for (const eng::Log::Line& l : e.log().take()) hits += l.text == "boss口血了";
    EXPECT_GE(hits, 2u) << "the launchers fired at it and the bullets hit";
    EXPECT_GT(flashes, 0) << "every hit flashes";
}

TEST_F(BossTest, BeamAndBladeOverlapsHitItOnceATickAndStopWhenTheyLeave) {
    for (const char* tag : {"jiguang", "ziyan"}) {
        Boss1& b = boss();
        eng::GameObject& beam = e.createObject("beam");
        beam.setTag(tag);
        // A kinematic body stays where the test puts it, so the overlap begins and ends only when
        // its position is set.
        beam.addComponent<eng::RigidBody2D>().kind = eng::BodyKind::Kinematic;
        auto& c = beam.addComponent<eng::CircleCollider2D>();
        c.radius = 20;
        c.isTrigger = true;
        beam.transform().setPosition(b.transform().position());
        e.log().take();
        // Thirty frames at one tick in three give ten hits, and each hit logs one line, so the
        // number of lines is the number of hits. After the beam is moved to the far side the same
        // time must log nothing.
        frames(30, 0.02f);  // 0.6 s: the tick comes every third frame
        EXPECT_EQ(e.log().take().size(), 10u) << tag;
        beam.transform().setPosition({-900, -1500, 0});
        frames(30, 0.02f);
        EXPECT_EQ(e.log().take().size(), 0u) << tag << " gone";
        e.destroy(beam);
        e.destroy(b.gameObject());
        e.runFrame(0);
    }
}

// ---------------------------------------------------------------- touch and regeneration

TEST_F(BossTest, TouchTicksCostTenPlusALevelSquaredMoreEachTime) {
    const struct {
        int32_t level;
        std::vector<int32_t> losses;
    } cases[] = {{1, {11, 12, 13}}, {3, {19, 28, 37}}};
    for (const auto& c : cases) {
        eng::storeOf(e).setInt("xueliang", c.level);
        Boss1& b = boss();
        player->playHp = player->playZongHp = 100000;
        for (int32_t loss : c.losses) {
            b.isplay = true;
            int32_t before = player->playHp;
            frames(7, 0.02f);  // a tick needs more than 0.1 s
            EXPECT_EQ(before - player->playHp, loss) << "level " << c.level;
            EXPECT_FALSE(b.isplay) << "each tick needs a new touch";
        }
        e.destroy(b.gameObject());
        e.runFrame(0);
    }
}

TEST_F(BossTest, OnlyATouchHurtsNotTheCraftsSensingArea) {
    craft->transform().setPosition({0, 0, 0});
    player->playHp = player->playZongHp = 100000;
    player->isplaywudi = true;  // the enemies' contact damage out of the count
    player->playXixue = 0;
    Boss1& seen = boss({0, 250, 0});
    frames(30);
    ASSERT_EQ(player->diren1.get(), &seen.gameObject()) << "inside the sensing area";
    EXPECT_EQ(player->playHp, 100000);
    e.destroy(seen.gameObject());
    // A touch is nearer than the two radii (108 + 32): exactly 140 apart is none yet.
    Boss1& edge = boss({0, 140, 0});
    frames(30);
    EXPECT_EQ(player->playHp, 100000) << "exactly the two radii apart";
    e.destroy(edge.gameObject());
    boss({0, 139, 0});
    frames(30);
    EXPECT_LT(player->playHp, 100000) << "touching ignores the craft's invulnerability";
}

TEST_F(BossTest, LeftAloneItRegainsEveryFrameAfterATenthOfASecondAndIsCappedEachFrame) {
    eng::storeOf(e).setInt("xueliang", 3);
    Boss1& b = boss();
    b.bosshp = 1000;
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        e.runFrame(0.03f);
        seen.push_back(b.bosshp);
    }
    // 0.03, 0.06, 0.09 s: nothing; then 4,500 on every frame.
    EXPECT_EQ(seen, (std::vector<float>{1000, 1000, 1000, 5500, 10000, 14500}));
    b.bosshp = b.bosshp1 - 100;
    e.runFrame(0.03f);
    EXPECT_EQ(b.bosshp, b.bosshp1 + 4400) << "over for the rest of the frame";
    e.runFrame(0.03f);
    EXPECT_EQ(b.bosshp, b.bosshp1 + 4500) << "capped first, then regained again";
    b.isplay = true;
    e.runFrame(0.03f);
    EXPECT_EQ(b.bosshp, b.bosshp1) << "a touch tick regains nothing";
}

// ---------------------------------------------------------------- death

TEST_F(BossTest, ItDiesOnlyOnItsTwentiethOfASecondTickAndARegainInBetweenSavesIt) {
    Boss1& b = boss();
    eng::Ref<Boss1> ref(&b);
    b.time = 0;
    b.time1 = 0;
    b.bosshp = -5;
    e.runFrame(0.02f);
    e.runFrame(0.02f);
    ASSERT_TRUE(ref) << "no death between ticks";
    e.runFrame(0.02f);
    EXPECT_FALSE(ref) << "the 0.06 s tick found it at or below 0";

    eng::storeOf(e).setInt("xueliang", 1);  // the death raised it
    Boss1& saved = boss();
    eng::Ref<Boss1> ref2(&saved);
    saved.time = 0.2f;  // regaining on every frame
    saved.time1 = 0;
    saved.bosshp = -5;
    for (int i = 0; i < 3; ++i) e.runFrame(0.02f);
    ASSERT_TRUE(ref2);
    EXPECT_EQ(saved.bosshp, 1495.0f) << "three regains of 500";
}

TEST_F(BossTest, DeathPaysResumesSpawningAndShowsTheToast) {
    zb->shadishu = 5;
    zb->jinbishu = 7;
    zb->lvbaoshi = 9;
    zb->benjushadi = 3;  // this run's tallies, which the death panel recaps
    zb->benjujinbi = 4;
    spawner->isBoss = false;
    Boss1& b = boss({300, 900, 0});
    b.bosshp = 0;
    frames(4);
    EXPECT_EQ(countBosses(), 0);
    EXPECT_EQ(zb->shadishu, 105);
    EXPECT_EQ(zb->jinbishu, 1000007);
    EXPECT_EQ(zb->lvbaoshi, 109);
    EXPECT_EQ(zb->benjushadi, 103);
    EXPECT_EQ(zb->benjujinbi, 1000004);
    EXPECT_TRUE(spawner->isBoss);
    EXPECT_EQ(toasts(), (std::vector<std::string>{kRewardToast}));
    EXPECT_EQ(countNamed("boss1_boom"), 1);
}

TEST_F(BossTest, LevelUpWrapsAboveSixtyAndTheAllowanceStopsAtFifty) {
    const struct {
        int32_t level, nextLevel, allowance, nextAllowance;
    } cases[] = {{1, 2, 2, 4}, {60, 61, 48, 50}, {61, 60, 49, 51}, {62, 60, 50, 50}, {5, 6, 51, 50}};
    for (const auto& c : cases) {
        eng::storeOf(e).setInt("xueliang", c.level);
        Boss1& b = boss();
        spawner->Num = c.allowance;
        b.zengjiashuaguaishu();
        // The game never gives 62: a save holding it reads as 61.
        EXPECT_EQ(b.xueliang, std::min(c.level, 61)) << "only after a death";
        b.Die2();
        b.zengjiashuaguaishu();
        EXPECT_EQ(eng::storeOf(e).getInt("xueliang", 0), c.nextLevel) << c.level;
        EXPECT_EQ(eng::storeOf(e).getInt("guaiwushuliang", 0), c.nextAllowance) << c.allowance;
        EXPECT_EQ(spawner->Num, c.nextAllowance);
        b.zengjiashuaguaishu();
        EXPECT_EQ(eng::storeOf(e).getInt("xueliang", 0), c.nextLevel) << "once a death";
        e.runFrame(0);
    }
}

// ---------------------------------------------------------------- the challenge button

TEST_F(BossTest, ChallengeStopsSpawningClosesThePanelsAndCallsOneBossAPress) {
    eng::UiEvents ui(e);
    ui.clickAt(*e.find("KaiShiBUT"));
    ASSERT_TRUE(spawner->isBoss);
    EXPECT_EQ(ui.clickAt(*e.find("tiaozhanboss1")), e.find("tiaozhanboss1"));
    EXPECT_FALSE(spawner->isBoss);
    ASSERT_EQ(countBosses(), 1);
    eng::GameObject* first = e.find("boss1");
    EXPECT_EQ(first->transform().position(), (eng::Vec3{0, 0, 0}));
    EXPECT_EQ(first->transform().rotation(), eng::Quat::identity());
    ui.clickAt(*e.find("tiaozhanboss1"));
    EXPECT_EQ(countBosses(), 2) << "no guard";

    // The first to die lets the spawner run again, the other still fighting.
    e.runFrame(0);  // their start
    eng::Ref<Boss1> a(first->getComponent<Boss1>());
    a->bosshp = -1;
    frames(5);
    EXPECT_EQ(countBosses(), 1);
    EXPECT_TRUE(spawner->isBoss);
    EXPECT_EQ(eng::storeOf(e).getInt("xueliang", 0), 2);

    // Called with the shop open (as other handlers may), it closes the
    // panels and lets time run again.
    zb->goumai->setActive(true);
    zb->jinengmianbanwuti->setActive(true);
    e.time().timeScale = 0;
    zb->tiaozhanboss1();
    EXPECT_FALSE(zb->goumai->activeSelf());
    EXPECT_FALSE(zb->jinengmianbanwuti->activeSelf());
    EXPECT_EQ(e.time().timeScale, 1);
    EXPECT_EQ(countBosses(), 2);
}
