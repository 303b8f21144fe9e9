// The craft in the real scene: hit-point cap, death, contact damage, life
// steal, the sensing area and the choice of target; the joystick, the field
// clamp, and the camera and spawn points that follow the craft.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/CombatFixture.h"
#include "JiaoBen/PlayYiDong.h"
#include "platform/draw/Drawables.h"
#include "JiaoBen/Stick.h"
#include "platform/ui/Ui.h"
#include "platform/store/StorePart.h"
#include "scene/WorldTuning.h"

using combat_test::CombatField;
using combat_test::kFrame;

namespace {

// Two ways of driving the craft are used here: whole frames, in which physics finds the overlaps
// itself, and direct calls of the craft's handlers, which give exact control over the order and
// number of steps.
class PlayerTest : public CombatField {
protected:
    // The heading of the craft in degrees, in (-180, 180].
    float heading() const {
        // Engine angles above 180 are brought down by a full turn, so 270 reads as -90 and 180
        // stays 180. A turn to the right therefore reads as a negative heading.
        float z = craft->transform().eulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    // Calls the sensing area's per-step handler as the physics would.
    void sense(eng::GameObject& enemy, int times = 1) {
        // No frame runs here, so the step length has to be set by hand; five calls stand for a
        // tenth of a second.
        e.time().deltaTime = 0.02f;
        for (int i = 0; i < times; ++i) player->onOverlapStay(enemy);
    }
    eng::GameObject& enemyAt(eng::Vec3 at) { return enemy(at).gameObject(); }
};

}  // namespace

// ---------------------------------------------------------------- hit points

TEST_F(PlayerTest, MaximumHitPointsAreCappedAndTheLifeStealPurchaseHidden) {
    ASSERT_TRUE(zb->mai1_bt);
    const struct {
        int32_t max, capped;
        // The largest value still shows the purchase, one more hides it. The last row also proves
        // that the button comes back once the maximum is lower again, because the first row has
        // hidden it.
        bool purchaseShown;
    } cases[] = {{900000001, 900000000, false}, {900000000, 900000000, true}, {50, 50, true}};
    for (auto c : cases) {
        player->playZongHp = c.max;
        // Set anew for each case, so the same frame has to cap the maximum first and then bring
        // the hit points down to the capped value.
        player->playHp = INT32_MAX;
        e.runFrame(kFrame);
        EXPECT_EQ(player->playZongHp, c.capped) << c.max;
        EXPECT_EQ(player->playHp, c.capped) << "hit points never stay above the maximum";
        EXPECT_EQ(zb->mai1_bt->activeSelf(), c.purchaseShown) << c.max;
    }
}

TEST_F(PlayerTest, ZeroHitPointsIsAliveMinusOneDiesAndShowsTheDeathPanel) {
    ASSERT_TRUE(player->sile);
    player->playHp = 0;
    frames(10);
    EXPECT_FALSE(player->isdie);
    EXPECT_FALSE(player->sile->activeSelf());

    // Death starts below zero, not at it. Both flags must be set within this one frame, while the
    // panel may take a few frames more.
    player->playHp = -1;
    e.runFrame(kFrame);
    EXPECT_TRUE(player->isdie);
    EXPECT_TRUE(player->isplaywudi);
    frames(4);  // within about 0.06 s
    EXPECT_TRUE(player->sile->activeInHierarchy());

    // Dead: no more contact damage, but the hit points are still saved.
    player->playHp = 7;
    // Seven hit points would be enough to live on, so what stops the damage here is the state
    // death left behind, not the count itself.
    player->playKouxue();
    EXPECT_EQ(player->playHp, 7);
    EXPECT_EQ(eng::storeOf(e).getInt("playhp", 0), 7);
}

TEST_F(PlayerTest, LabelAndBarShowTheHitPoints) {
    player->playZongHp = 200;
    player->playHp = 50;
    e.runFrame(kFrame);
    ASSERT_TRUE(player->playXuexianshi);
    EXPECT_EQ(player->playXuexianshi->text, "50");
    // A full bar is 1.5 wide, so 50 of 200 gives 0.375. The height must stay at 0.17 whatever the
    // hit points are.
    EXPECT_FLOAT_EQ(player->playXuetiao->transform().localScale.x, 1.5f / 200 * 50);
    EXPECT_FLOAT_EQ(player->playXuetiao->transform().localScale.y, 0.17f);

    // A save without a maximum shows an empty bar rather than a broken one.
    player->playZongHp = 0;
    player->playHp = 0;
    e.runFrame(kFrame);
    // Compared exactly: 0 / 0 would give NaN, which equals nothing and would fail here.
    EXPECT_EQ(player->playXuetiao->transform().localScale.x, 0);
}

TEST_F(PlayerTest, LifeStealAddsItsShareAndTheSkillAndWaitsForTheCapUntilTheNextFrame) {
    player->playZongHp = 100;
    player->playHp = 95;
    player->playXixue = 3;
    zb->jinengxixue = 10;
    player->playxixue();
    // 95 + 3 + 10 = 108 stands above the maximum of 100 and is saved like that; the cap belongs to
    // the frame, not to the life steal.
    EXPECT_EQ(player->playHp, 108);
    EXPECT_EQ(eng::storeOf(e).getInt("playhp", 0), 108);
    e.runFrame(kFrame);
    EXPECT_EQ(player->playHp, 100);

    player->playHp = INT32_MAX;  // wraps, no trap
    player->playxixue();
    EXPECT_LT(player->playHp, 0);
}

// ---------------------------------------------------------------- contact damage

TEST_F(PlayerTest, ContactDamageTimerIsSharedSoMoreEnemiesHurtMoreOften) {
    eng::GameObject& a = enemyAt({900, 1500, 0});
    eng::GameObject& b = enemyAt({-900, 1500, 0});
    eng::GameObject& c = enemyAt({900, -1500, 0});
    setLevel(4);
    // Returns the number of damage events in 30 physics steps, with the handler called once per
    // step for each object in the list.
    auto eventsOver30Steps = [&](std::vector<eng::GameObject*> touching) {
        player->playHp = 100000;
        // The timer outlives a run, so it is cleared to make the counts of separate runs
        // comparable.
        player->time2 = 0;
        e.time().deltaTime = 0.02f;
        // One enemy adds 0.02 s a step, passes 0.05 s on the third call and gives 30 / 3 = 10
        // events. Three enemies make those three calls within a single step, which gives 30.
        for (int step = 0; step < 30; ++step)
            for (eng::GameObject* o : touching) player->onContactStay(*o);
        // An event costs the enemy level, set to 4 above, so the loss divided by 4 is the number
        // of events.
        return (100000 - player->playHp) / 4;
    };
    EXPECT_EQ(eventsOver30Steps({&a}), 10) << "one event every third step (0.06 s > 0.05 s)";
    EXPECT_EQ(eventsOver30Steps({&a, &b, &c}), 30);
    // No frame has to run for this: the contact handler itself writes the hit points to the save.
    EXPECT_EQ(eng::storeOf(e).getInt("playhp", 0), player->playHp);

    eng::GameObject& shot = e.createObject("not an enemy");
    shot.setTag("zidan");
    EXPECT_EQ(eventsOver30Steps({&shot}), 0);
}

TEST_F(PlayerTest, AnEnemyTouchingTheCraftHurtsItOneInsideTheSensingAreaDoesNot) {
    setLevel(3);
    player->playHp = player->playZongHp = 1000;
    craft->transform().setPosition({0, 0, 0});
    DiRen& seen = enemy({0, scene::world::kCraftSenseRadius * 0.75f, 0});
    frames(3);
    // Without this check the unchanged hit points below would prove nothing, since the enemy might
    // not have been noticed at all.
    ASSERT_EQ(player->dr.size(), 1u);
    EXPECT_EQ(player->playHp, 1000) << "the sensing area is no solid contact";
    // Removed before the next one is placed, so that the damage below comes from the touching
    // enemy alone.
    e.destroy(seen.gameObject());
    enemy({0, 40, 0});
    frames(30);  // half a second
    EXPECT_LT(player->playHp, 1000);
    EXPECT_EQ((1000 - player->playHp) % 3, 0) << "each event costs the enemy level";
}

// ---------------------------------------------------------------- sensing and target

TEST_F(PlayerTest, SensingAreaListsEnemiesAndForgetsDestroyedOnes) {
    craft->transform().setPosition({0, 0, 0});
    DiRen& near = enemy({0, 150, 0});
    e.runFrame(kFrame);
    frames(2);
    ASSERT_EQ(player->dr.size(), 1u);
    EXPECT_TRUE(player->playPengzhuang);
    EXPECT_EQ(player->dr.front(), eng::ObjectRef(&near.gameObject()));

    // One frame after the destruction the list, the flag and the target must all have let go of
    // the enemy.
    e.destroy(near.gameObject());
    e.runFrame(kFrame);
    EXPECT_TRUE(player->dr.empty());
    EXPECT_FALSE(player->playPengzhuang);
    EXPECT_FALSE(player->diren1) << "no handle outlives its enemy";
}

TEST_F(PlayerTest, TargetIsTheNearestListedEnemyAndTiesKeepTheEarlier) {
    craft->transform().setPosition({0, 0, 0});
    eng::GameObject& far = enemyAt({0, 1500, 0});
    eng::GameObject& tieA = enemyAt({1000, 0, 0});
    eng::GameObject& tieB = enemyAt({-1000, 0, 0});
    eng::GameObject& nearest = enemyAt({0, -900, 0});
    // The nearest enemy exists but is left out on purpose: distance counts only among the listed
    // ones.
    for (eng::GameObject* o : {&far, &tieA, &tieB}) player->onOverlapBegin(*o);

    // The first tenth of a second of calls keeps the first entry.
    sense(far, 4);
    EXPECT_EQ(player->diren1, eng::ObjectRef(&far));
    sense(far, 2);
    EXPECT_EQ(player->diren1, eng::ObjectRef(&tieA)) << "a tie keeps the earlier entry";

    player->onOverlapBegin(nearest);
    // One call is enough now, as the opening tenth of a second is over.
    sense(far);
    EXPECT_EQ(player->diren1, eng::ObjectRef(&nearest));

    // Leaving removes the first occurrence; the flag waits for the next step.
    player->onOverlapEnd(nearest);
    // The flag drops although three enemies are still listed.
    EXPECT_FALSE(player->playPengzhuang);
    sense(far);
    EXPECT_EQ(player->diren1, eng::ObjectRef(&tieA));

    // An entry destroyed without its overlap ending is skipped, never handed out.
    e.destroy(tieA);
    sense(far);
    EXPECT_EQ(player->diren1, eng::ObjectRef(&tieB));
    // A frame of zero length lets the destruction finish without moving any timer, after which the
    // dead entry must be gone from the list.
    e.runFrame(0);
    sense(far);
    EXPECT_EQ(player->dr.size(), 2u);
    for (const eng::ObjectRef& r : player->dr) EXPECT_TRUE(r);
}

TEST_F(PlayerTest, CraftTurnsTowardsItsTargetAtTheRateOfTheWeapon) {
    craft->transform().setPosition({0, 0, 0});
    eng::GameObject& right = enemyAt({300, 0, 0});
    player->onOverlapBegin(right);
    player->time1 = 1;
    const struct {
        int32_t weapon, rebirths;
        // The target lies 90 degrees to the right, so the steps are 2, 0.2 and 3 per cent of the
        // way, and the whole way in the last two rows.
        float firstStep;  // degrees of the first call from straight up
    } cases[] = {{1, 0, -1.8f}, {2, 0, -0.18f}, {3, 0, -2.7f}, {4, 99, -2.7f}, {5, 100, -90}, {6, 500, -90}};
    for (auto c : cases) {
        zb->wuqi = c.weapon;
        zb->zhuanshengcishu1 = c.rebirths;
        // Every case starts from straight up again; otherwise the angle left to turn would depend
        // on the case before.
        craft->transform().setRotation(eng::Quat::identity());
        sense(right);
        EXPECT_NEAR(heading(), c.firstStep, 0.01f) << "weapon " << c.weapon << ", rebirths " << c.rebirths;
    }
    zb->wuqi = 1;
    craft->transform().setRotation(eng::Quat::identity());
    // With 2 per cent of the remaining angle closed per call, 600 calls leave about 0.0005 of the
    // 90 degrees, far inside the tolerance.
    sense(right, 600);
    EXPECT_NEAR(heading(), -90, 0.1f) << "a target to the right turns the craft clockwise";

    eng::GameObject& left = enemyAt({-300, -300, 0});
    // The old target has to leave the list first, as it is nearer than the new one and would be
    // kept.
    player->onOverlapEnd(right);
    player->onOverlapBegin(left);
    sense(left, 600);
    EXPECT_NEAR(heading(), 135, 0.1f);
    player->onOverlapEnd(left);

    // The heading is worked out in floats: one unit aside at 10000 ahead is
    // lost in the square of the distance, so the craft aims straight up.
    zb->wuqi = 5;
    zb->zhuanshengcishu1 = 100;  // a whole step: the craft takes the wanted heading
    // 10000 squared is 1e8, where neighbouring floats lie 8 apart, so adding 1 changes nothing.
    // Adding 100 squared does count, and atan(0.01) is 0.5729 degrees.
    const struct {
        eng::Vec3 at;
        float wanted;
    } ahead[] = {{{1, 10000, 0}, 0}, {{-1, 10000, 0}, 0}, {{100, 10000, 0}, -0.5729f}};
    for (auto c : ahead) {
        eng::GameObject& o = enemyAt(c.at);
        player->onOverlapBegin(o);
        craft->transform().setRotation(eng::Quat::identity());
        sense(o);
        if (c.wanted == 0)
            EXPECT_EQ(heading(), 0) << c.at.x;
        else
            EXPECT_NEAR(heading(), c.wanted, 1e-3f) << c.at.x;
        // Taken off the list so that it cannot compete with the enemy of the next row.
        player->onOverlapEnd(o);
    }
}

TEST_F(PlayerTest, InPlayTheTargetFollowsWhicheverListedEnemyIsNearestNow) {
    craft->transform().setPosition({0, 0, 0});
    const float r = scene::world::kCraftSenseRadius;  // both well inside the sensing area
    DiRen& a = enemy({0, 0.5f * r, 0});
    DiRen& b = enemy({0, -0.8f * r, 0});
    for (DiRen* d : {&a, &b}) d->hp = d->hp1 = 1e9f;  // the launchers must not end the test
    frames(10);
    ASSERT_EQ(player->dr.size(), 2u);
    EXPECT_EQ(player->diren1, eng::ObjectRef(&a.gameObject()));

    // They trade places between two steps: the next step picks the other.
    a.transform().setPosition({0, 0.85f * r, 0});
    b.transform().setPosition({0, -0.4f * r, 0});
    e.runFrame(0.02f);
    EXPECT_EQ(player->diren1, eng::ObjectRef(&b.gameObject()));

    // The nearest is destroyed in the middle of a frame: never handed out.
    e.destroy(b.gameObject());
    e.runFrame(0.02f);
    EXPECT_EQ(player->diren1, eng::ObjectRef(&a.gameObject()));
    EXPECT_EQ(player->dr.size(), 1u);
}

// ---------------------------------------------------------------- movement

TEST_F(PlayerTest, JoystickVectorIsTheKnobOffsetClampedToItsRadius) {
    Stick* stick = Stick::stick1();
    ASSERT_NE(stick, nullptr);
    const float r = stick->yaoganbanjing;
    ASSERT_GT(r, 0);
    eng::UiRect* rect = stick->gameObject().getComponent<eng::UiRect>();
    EXPECT_FLOAT_EQ(r, 0.45f * rect->rect().w);
    const eng::Vec2 centre = rect->rect().center();
    eng::UiRect* knob = stick->content->getComponent<eng::UiRect>();

    eng::UiEvents ui(e);
    // A drag inside the radius passes unchanged. One of (6r, 8r) is 10r long and is scaled to
    // length r with its direction kept, giving (0.6r, 0.8r).
    const struct {
        eng::Vec2 drag, vector;
    } cases[] = {{{30, 40}, {30, 40}}, {{r, 0}, {r, 0}}, {{6 * r, 8 * r}, {0.6f * r, 0.8f * r}}, {{-5 * r, 0}, {-r, 0}}};
    for (auto c : cases) {
        // Pressing at the centre makes the later offset of the pointer equal to the drag in the
        // table.
        ui.pointerDown(1, centre);
        ui.pointerMove(1, centre + c.drag);
        EXPECT_NEAR(stick->yaoganweizhi.x, c.vector.x, 1e-3f);
        EXPECT_NEAR(stick->yaoganweizhi.y, c.vector.y, 1e-3f);
        EXPECT_EQ(stick->yaoganweizhi.z, 0);
        EXPECT_NEAR(knob->position.x, c.vector.x, 1e-3f) << "the knob stays on the rim";
        EXPECT_NEAR(knob->position.y, c.vector.y, 1e-3f);
        ui.pointerUp(1, centre + c.drag);
        // The vector is zero at the moment of release, before any frame runs; the knob's way back
        // is display only.
        EXPECT_EQ(stick->yaoganweizhi, (eng::Vec3{0, 0, 0}));
        frames(60);  // the knob springs back
        EXPECT_NEAR(knob->position.length(), 0, 0.01f);
    }
}

TEST_F(PlayerTest, CraftMovesByTheJoystickAndStopsOnRelease) {
    Stick* stick = Stick::stick1();
    PlayYiDong* move = PlayYiDong::playyidong();
    ASSERT_NE(move, nullptr);
    craft->transform().setPosition({0, 0, 0});
    frames(10);
    EXPECT_EQ(craft->transform().position(), (eng::Vec3{0, 0, 0})) << "no drag, no move";

    eng::UiEvents ui(e);
    eng::Vec2 centre = stick->gameObject().getComponent<eng::UiRect>()->rect().center();
    ui.pointerDown(1, centre);
    ui.pointerMove(1, centre + eng::Vec2{30, 40});
    // Sixty frames make one second, so the distance covered is the drag times the speed factor.
    frames(60);
    eng::Vec3 p = craft->transform().position();
    EXPECT_NEAR(p.x, 30 * move->yidongsudu, 0.5f);
    EXPECT_NEAR(p.y, 40 * move->yidongsudu, 0.5f);
    ui.pointerUp(1, centre);
    frames(10);
    EXPECT_EQ(craft->transform().position(), p) << "stops at once";
}

TEST_F(PlayerTest, CraftStaysInTheFieldWhileCameraAndSpawnPointsStopShortOfItsEdges) {
    const struct {
        // Crossing a limit also sets z to 0, as the first row shows. A craft standing exactly on
        // both limits is left alone and keeps its z of 3.
        eng::Vec3 at, clamped;
    } cases[] = {{{1200, 0, 3}, {1150, 0, 0}},          {{-1200, -2000, 0}, {-1150, -1900, 0}},
                 {{1150, 1900, 3}, {1150, 1900, 3}},      {{0, 1901, 0}, {0, 1900, 0}},
                 {{-500, 100, 2}, {-500, 100, 2}}};
    for (auto c : cases) {
        craft->transform().setPosition(c.at);
        e.runFrame(kFrame);
        EXPECT_EQ(craft->transform().position(), c.clamped);
    }

    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    PlayYiDong* move = PlayYiDong::playyidong();
    ASSERT_NE(move, nullptr);
    eng::GameObject* holder = move->shuaguaidian.get();
    ASSERT_NE(holder, nullptr);
    const float camZ = cam->transform().position().z;
    craft->transform().setPosition({1150, -1900, 0});
    // The camera closes a fortieth of the gap per frame, so it only approaches its place; twenty
    // seconds make the rest negligible.
    frames(1200);
    eng::Vec3 c = cam->transform().position();
    // The craft stands at (1150, -1900). The camera stops 300 and 350 units short of that, the
    // spawn holder 250 and 300.
    EXPECT_NEAR(c.x, 850, 0.5f);
    EXPECT_NEAR(c.y, -1550, 0.5f);
    EXPECT_EQ(c.z, camZ);
    EXPECT_NEAR(holder->transform().position().x, 900, 0.5f);
    EXPECT_NEAR(holder->transform().position().y, -1600, 0.5f);

    // One frame moves the camera a fortieth of the way and the holder a tenth.
    craft->transform().setPosition({0, 0, 0});
    e.runFrame(kFrame);
    // From 850 towards 0 the first frame takes 21.25 off, which leaves about 828.75.
    EXPECT_NEAR(cam->transform().position().x, c.x + 0.025f * (0 - c.x), 0.01f);
}
