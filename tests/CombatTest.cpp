// Launchers and projectiles in the real scene: the cadence of each launcher,
// the fire gate, bullet lifetimes and speeds by weapon, passing through
// enemies, the explosive shell's blast and coins, and a short run from a
// new save.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JiaoBen/B1Zhongdan.h"
#include "JiaoBen/Bao.h"
#include "JiaoBen/Baolietan.h"
#include "JiaoBen/Boom.h"
#include "tests/CombatFixture.h"
#include "platform/core/Numbers.h"
#include "JiaoBen/ShanchuWuti.h"
#include "JiaoBen/ZhiDan.h"
#include "JiaoBen/ZidanXuanfeng.h"

using combat_test::CombatField;
using combat_test::kFrame;

namespace {

// Shots are recognised by object name among the objects created since a stored mark, so a test
// needs no access to a launcher's timer. SetUp opens the fire gate. A test that wants the main
// launcher silent closes the gate again or gives it a huge interval.
class CombatTest : public CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        // No enemy around: the gate is opened by hand.
        craft->transform().setPosition({0, 0, 0});
        player->playPengzhuang = true;
    }

    // Objects named `name` made since the last call, with where they were made.
    std::vector<eng::Vec3> madeSince(const std::string& name) {
        // The mark moves past all new objects, not just those called `name`. Asking for a second
        // name in the same frame therefore finds nothing, because the first call has already used
        // up that frame's objects.
        std::vector<eng::Vec3> out;
        // The new mark is gathered apart from seen_, which has to stay fixed as the filter until
        // the walk ends. Raising it on the way could skip new objects visited later with a lower
        // creation order.
        uint64_t newest = seen_;
        e.forEachObject([&](eng::GameObject& o) {
            if (o.creationOrder() <= seen_) return;
            newest = std::max(newest, o.creationOrder());
            if (o.name() == name) out.push_back(o.transform().position());
        });
        seen_ = newest;
        return out;
    }

    // Frames (1-based) on which `name` was made, over `n` frames of `dt`.
    std::vector<int> shotFrames(const std::string& name, int n, float dt) {
        // Moves the mark so that objects made before the call are not counted as shots of frame 1.
        madeSince(name);
        std::vector<int> at;
        for (int f = 1; f <= n; ++f) {
            e.runFrame(dt);
            size_t made = madeSince(name).size();
            EXPECT_LE(made, 1u) << "never two in one frame";
            if (made) at.push_back(f);
        }
        return at;
    }

    // Distances between neighbouring shots: {7, 14, 21} gives {7, 7}. No shot or a single shot
    // gives an empty list, so callers check the size before relying on a loop over the gaps.
    static std::vector<int> gaps(const std::vector<int>& at) {
        std::vector<int> out;
        for (size_t i = 1; i < at.size(); ++i) out.push_back(at[i] - at[i - 1]);
        return out;
    }

    // Highest creation order already looked at. The shell test also reads it directly, to list new
    // objects without moving the mark.
    uint64_t seen_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- launchers

TEST_F(CombatTest, MainLauncherFiresAtItsIntervalRoundedUpToWholeFrames) {
    zb->wuqi = 1;
    launcher->fashejiange = 0.08f;
    // 0.08 s is 2.4 frames of 1/30 s, so a shot comes on the third frame. What is left over is
    // dropped at the shot: carrying it on would give 3, 5, 8 instead of 3, 6, 9.
    std::vector<int> at = shotFrames("zidan", 30, 1.0f / 30);
    EXPECT_EQ(at, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
}

TEST_F(CombatTest, FireGateHoldsTheTimeWhileNothingIsInRangeOrTheCraftIsDead) {
    zb->wuqi = 1;
    launcher->fashejiange = 0.49f;  // 30 frames
    frames(20);  // a third of a second in hand
    player->playPengzhuang = false;
    // 120 frames are two seconds, about four intervals, so a gate that let shots through would
    // show here.
    EXPECT_TRUE(shotFrames("zidan", 120, kFrame).empty());
    player->playPengzhuang = true;
    player->isdie = true;
    EXPECT_TRUE(shotFrames("zidan", 120, kFrame).empty());
    player->isdie = false;
    // The window is shorter than the full 30 frames. Had the closed gate cleared the timer, no
    // shot would come at all; had the timer kept running, the shot would come on frame 1 instead
    // of frame 10.
    std::vector<int> at = shotFrames("zidan", 20, kFrame);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), 10) << "the 20 frames held count towards the first shot";
}

TEST_F(CombatTest, EachWeaponFiresItsOwnProjectileAndTheShellIgnoresTheFireRate) {
    launcher->fashejiange = 0.11f;  // 7 frames
    zb->wuqi = 3;
    std::vector<int> blades = gaps(shotFrames("ziyanwuqi", 40, kFrame));
    EXPECT_EQ(blades, (std::vector<int>{7, 7, 7, 7}));
    zb->wuqi = 4;
    // Fourteen frames of 0.035 s make 0.49 s and fifteen make 0.525 s, so a half-second period
    // shows as 15. Fifty frames hold at least three shots, which leaves a second gap to check
    // after the unchecked first one.
    std::vector<int> shells = gaps(shotFrames("baolie", 50, 0.035f));
    ASSERT_GE(shells.size(), 2u);
    for (size_t i = 1; i < shells.size(); ++i) EXPECT_EQ(shells[i], 15) << "half a second, whatever the fire rate";
    for (int w : {2, 6, 7}) {
        zb->wuqi = w;
        EXPECT_TRUE(shotFrames("zidan", 60, kFrame).empty()) << "weapon " << w;
        EXPECT_TRUE(shotFrames("baolie", 1, kFrame).empty()) << "weapon " << w;
    }
}

TEST_F(CombatTest, StrongerWhirlwindsFireMoreSlowly) {
    zb->wuqi = 5;
    const float dt = 0.035f;  // keeps every period clear of a frame edge
    const struct {
        int32_t level;
        const char* name;
        // A period of n frames means an interval above n - 1 frames and at most n: 12 places level
        // 0 between 0.385 s and 0.42 s.
        int period;  // frames of 0.035 s
    } cases[] = {{0, "xuanfeng", 12}, {1, "xuanfengqianghua01", 15}, {2, "xuanfengqianghua02", 16},
                 {3, "xuanfengqianghua03", 18}};
    for (auto c : cases) {
        zb->isqianghua05 = c.level;
        // Even if the first shot takes a full 18 frames, 80 frames hold shots at 18, 36, 54 and
        // 72, just the three gaps required below.
        std::vector<int> g = gaps(shotFrames(c.name, 80, dt));
        ASSERT_GE(g.size(), 3u) << "level " << c.level;
        for (int v : g) EXPECT_EQ(v, c.period) << "level " << c.level;
    }
    // Level 4 has no whirlwind under any of the four names. The 40 frames last 1.4 s, more than
    // twice the slowest period above.
    zb->isqianghua05 = 4;
    for (const char* n : {"xuanfeng", "xuanfengqianghua01", "xuanfengqianghua02", "xuanfengqianghua03"})
        EXPECT_TRUE(shotFrames(n, 40, dt).empty()) << n;
}

TEST_F(CombatTest, SecondaryLaunchersFollowTheEnhancementLevel) {
    zb->wuqi = 1;
    zb->zhuanshengcishu = 1;  // the first left cannon
    launcher->fashejiange = 1e9f;  // the main launcher stays quiet
    const float dt = 0.035f;
    e.runFrame(0.11f);  // a tick shows the cannon
    eng::GameObject* cannon = zb->zuopao1.get();
    ASSERT_TRUE(cannon && cannon->activeInHierarchy());
    // Read once for all the cases, so the match below depends on the craft neither moving nor
    // turning during the test.
    const eng::Vec3 at = cannon->transform().position();

    const struct {
        int32_t level;
        int period;  // frames of 0.035 s: 0.3 s, 0.2 s, 0.1 s
    } cases[] = {{0, 9}, {1, 9}, {2, 6}, {3, 3}, {7, 3}, {-1, 9}};
    for (auto c : cases) {
        zb->isqianghua01 = c.level;
        std::vector<int> from;
        madeSince("zidan");
        for (int f = 1; f <= 60; ++f) {
            e.runFrame(dt);
            // Asked after each frame, while a new round is still at its muzzle. At 800 units a
            // second a round covers 28 units in one such frame, so a later look would miss the
            // one-unit match.
            for (const eng::Vec3& p : madeSince("zidan"))
                if (std::fabs(p.x - at.x) < 1 && std::fabs(p.y - at.y) < 1) from.push_back(f);
        }
        std::vector<int> g = gaps(from);
        ASSERT_GE(g.size(), 3u) << "level " << c.level;
        for (size_t i = 1; i < g.size(); ++i) EXPECT_EQ(g[i], c.period) << "level " << c.level;
    }
}

TEST_F(CombatTest, SecondaryBladeLaunchersFollowTheBladeLevelAndShareTheGate) {
    zb->wuqi = 3;
    launcher->fashejiange = 1e9f;  // the main launcher stays quiet
    const float dt = 0.035f;
    // The normal rounds' level is set apart from the blade's each time, so a
    // launcher reading the wrong one shows in the period.
    const struct {
        int32_t bladeLevel, normalLevel;
        int period;  // frames of 0.035 s: 0.3 s, 0.2 s, 0.1 s
    } cases[] = {{1, 3, 9}, {2, 0, 6}, {3, 1, 3}};
    // In the second case, for example, a launcher that read the normal level 0 would fire every 9
    // frames instead of 6.
    for (auto c : cases) {
        zb->isqianghua02 = c.bladeLevel;
        zb->isqianghua01 = c.normalLevel;
        e.runFrame(0.11f);  // a tick shows the blade visuals of the level
        eng::GameObject* gun = zb->ziyanqianghua01.get();
        ASSERT_TRUE(gun && gun->activeInHierarchy()) << "level " << c.bladeLevel;
        const eng::Vec3 at = gun->transform().position();
        std::vector<int> from;
        madeSince("ziyan");
        for (int f = 1; f <= 60; ++f) {
            e.runFrame(dt);
            for (const eng::Vec3& p : madeSince("ziyan"))
                if (std::fabs(p.x - at.x) < 1 && std::fabs(p.y - at.y) < 1) from.push_back(f);
        }
        std::vector<int> g = gaps(from);
        ASSERT_GE(g.size(), 3u) << "level " << c.bladeLevel;
        for (size_t k = 1; k < g.size(); ++k) EXPECT_EQ(g[k], c.period) << "level " << c.bladeLevel;
    }

    player->playPengzhuang = false;
    EXPECT_TRUE(shotFrames("ziyan", 30, dt).empty()) << "no enemy in range";
    // The gate is opened again first, so that the silence that follows can come from the craft's
    // death alone.
    player->playPengzhuang = true;
    player->isdie = true;
    EXPECT_TRUE(shotFrames("ziyan", 30, dt).empty()) << "the craft is dead";
}

TEST_F(CombatTest, TheWhirlwindsSlowStartCarriesOverToTheNextWeapon) {
    zb->wuqi = 5;
    zb->isqianghua05 = 3;
    const float dt = 0.035f;
    // The window ends on the very frame of the shot. Further frames would run the timer back up
    // towards zero and shrink the delay measured below.
    ASSERT_FALSE(shotFrames("xuanfengqianghua03", 15, dt).empty());  // a shot on the 15th frame
    zb->wuqi = 1;
    launcher->fashejiange = 0.2f;
    std::vector<int> at = shotFrames("zidan", 20, dt);
    ASSERT_FALSE(at.empty());
    // 0.3 s in all is 8.57 frames, so 9. A timer starting from zero would need just 0.2 s and fire
    // on frame 6.
    EXPECT_EQ(at.front(), 9) << "0.1 s below zero, then the 0.2 s interval";
}

TEST_F(CombatTest, SplitEmitterFiresWhateverTheGateButNotForTheDead) {
    zb->wuqi = 1;
    // With the gate closed the main launcher is silent, so what is counted comes from the
    // whirlwind itself.
    player->playPengzhuang = false;
    const float dt = 0.022f;
    const struct {
        int32_t level;
        int period;  // frames of 0.022 s
    } cases[] = {{0, 3}, {1, 3}, {2, 4}, {3, 4}};
    for (auto c : cases) {
        zb->isqianghua05 = c.level;
        eng::GameObject& w = e.instantiate(launcher->xuanfeng, {500, 500, 0});
        std::vector<int> g = gaps(shotFrames("xuanfengfenliezidan", 40, dt));
        ASSERT_GE(g.size(), 5u) << "level " << c.level;
        for (int v : g) EXPECT_EQ(v, c.period) << "level " << c.level;
        // A whirlwind left alive would go on emitting into the next case and spoil its gaps, or
        // trip the one-per-frame check in shotFrames.
        e.destroy(w);
    }
    e.instantiate(launcher->xuanfeng, {500, 500, 0});
    zb->isqianghua05 = 5;
    EXPECT_TRUE(shotFrames("xuanfengfenliezidan", 30, dt).empty());
    // Back to a level that fired above, so that the dead craft is the one reason left for silence.
    zb->isqianghua05 = 0;
    player->isdie = true;
    EXPECT_TRUE(shotFrames("xuanfengfenliezidan", 30, dt).empty());
}

// ---------------------------------------------------------------- bullets

TEST_F(CombatTest, BulletTakesLifetimeAndSpeedFromTheWeaponAtItsStart) {
    player->playPengzhuang = false;
    const struct {
        int32_t weapon;
        float lifetime, speed;
    } cases[] = {{1, 0.4f, 800}, {2, 0.4f, 800}, {3, 0.05f, 90}, {4, 0.3f, 450}, {5, 0.6f, 380}, {6, 0.4f, 800}};
    for (auto c : cases) {
        zb->wuqi = c.weapon;
        eng::GameObject& b = e.instantiate(launcher->zidan, {-1000, -1800, 0});
        eng::ObjectRef ref(&b);
        // A frame of zero length runs the start without using up any lifetime or moving the
        // bullet.
        e.runFrame(0);  // its start
        zb->wuqi = 1;   // what counts is the weapon at the start
        const float y = b.transform().position().y;
        int frames = 0;
        float flown = 0;
        // The cap keeps a bullet that never ends from hanging the test; the lifetime check then
        // fails instead.
        while (ref && frames < 100) {
            e.runFrame(kFrame);
            ++frames;
            if (ref) flown = ref->transform().position().y - y;
        }
        EXPECT_NEAR(frames * kFrame, c.lifetime, kFrame * 0.5f) << "weapon " << c.weapon;
        // The position is last read on the frame before the bullet vanishes, so the flight covers
        // one frame less than the life. Weapon 3 lives 3 frames and is seen to fly 2, which is 3
        // units at 90 a second.
        EXPECT_NEAR(flown / ((frames - 1) * kFrame), c.speed, 1) << "weapon " << c.weapon;
    }
}

TEST_F(CombatTest, OnlyTheNormalRoundsStopAtAnEnemyAndEveryHitStealsLife) {
    player->playPengzhuang = false;
    craft->transform().setPosition({-1000, -1800, 0});
    // Set before any enemy is made, since an enemy takes its hit points from the level at its
    // start.
    setLevel(20);
    zb->zidanshanghai = zb->zidanshanghaiZhuanhuan = 1;
    player->playZongHp = 100000;
    // Fires one shot upwards through two enemies in line, changing the weapon between them. With
    // one point stolen per hit, the gain over 1000 hit points is the number of hits.
    auto run = [&](int32_t weaponAtStart, int32_t weaponLater) {
        DiRen& a = enemy({600, 300, 0});
        DiRen& b = enemy({600, 420, 0});
        zb->wuqi = weaponAtStart;
        eng::GameObject& shot = e.instantiate(launcher->zidan, {600, 250, 0});
        eng::ObjectRef ref(&shot);
        player->playHp = 1000;
        player->playXixue = 1;
        float hpA = a.hp, hpB = b.hp;
        frames(12);  // past the first enemy
        zb->wuqi = weaponLater;
        frames(12);
        struct Result {
            bool hitA, hitB, alive;
            int32_t stolen;
        } r{a.hp < hpA, b.hp < hpB, bool(ref), player->playHp - 1000};
        e.destroy(a.gameObject());
        e.destroy(b.gameObject());
        // The shot may already have ended at an enemy, in which case the reference is empty and
        // there is nothing to destroy.
        if (ref) e.destroy(*ref.get());
        frames(2);
        return r;
    };
    auto one = run(1, 1);
    EXPECT_TRUE(one.hitA);
    EXPECT_FALSE(one.hitB) << "a normal round ends at its first enemy";
    EXPECT_EQ(one.stolen, 1);

    auto through = run(5, 5);
    EXPECT_TRUE(through.hitA);
    EXPECT_TRUE(through.hitB);
    EXPECT_TRUE(through.alive);
    EXPECT_EQ(through.stolen, 2);

    // The shot keeps the flight of weapon 5 but is judged by weapon 1 when it meets the second
    // enemy. Its end is not old age: 24 frames are 0.4 s of a 0.6 s life.
    auto switched = run(5, 1);
    EXPECT_TRUE(switched.hitA);
    EXPECT_TRUE(switched.hitB);
    EXPECT_FALSE(switched.alive) << "after the switch the weapon of the moment stops it";
}

TEST_F(CombatTest, ShellBurstsByTheExplosiveLevelAndPaysCoinsForWeakShots) {
    player->playPengzhuang = false;
    DiRen& target = enemy({900, 1500, 0});
    // Below 1000 damage the shell pays the damage in coins with the fraction cut off, 999.9 giving
    // 999; at exactly 1000 it pays none. Level 4 and weapon 1 make no blast but still pay.
    const struct {
        int32_t weapon, level;
        float damage;
        const char* blast;
        int32_t coins;
    } cases[] = {{4, 0, 999.9f, "baoliedan", 999},       {4, 1, 1000, "qianghuabaolie01", 0},
                 {4, 2, 12.5f, "qianghuabaolie02", 12},  {4, 3, 1, "qianghuabaolie03", 1},
                 {4, 4, 1, nullptr, 1},                   {1, 0, 5, nullptr, 5}};
    for (auto c : cases) {
        zb->wuqi = c.weapon;
        zb->isqianghua04 = c.level;
        zb->zidanshanghai = c.damage;
        zb->jinbishu = 100;
        player->playHp = 10;
        player->playXixue = 2;
        eng::GameObject& shell = e.instantiate(launcher->baolie, {0, 1800, 0});
        eng::ObjectRef ref(&shell);
        // Called for the mark alone, after the shell is made, so that the shell is not counted
        // among the objects its contact creates.
        madeSince("");
        // The contact is raised by hand, as shell and target are far apart. The results can then
        // be read before another frame runs.
        shell.getComponent<Bao>()->onContactBegin(target.gameObject());
        std::vector<std::string> made;
        e.forEachObject([&](eng::GameObject& o) {
            // Objects with a parent are left out, so a blast with children still counts as one.
            if (o.creationOrder() > seen_ && !o.parent()) made.push_back(o.name());
        });
        if (c.blast) {
            ASSERT_EQ(made.size(), 1u) << "level " << c.level;
            EXPECT_EQ(made.front(), c.blast);
        } else {
            EXPECT_TRUE(made.empty()) << "weapon " << c.weapon << " level " << c.level;
        }
        EXPECT_EQ(zb->jinbishu, 100 + c.coins) << c.damage;
        EXPECT_EQ(player->playHp, 12) << "life steal";
        EXPECT_TRUE(shell.destroying());
        frames(1);
        EXPECT_FALSE(ref);
        // Forty frames are 0.67 s, longer than the 0.55 s life of a blast, so it is gone before
        // the next case.
        frames(40);
    }
}

TEST_F(CombatTest, ShellsAndBlastsHurtTheEnemiesTheyTouch) {
    craft->transform().setPosition({-1000, -1800, 0});
    player->playPengzhuang = false;
    setLevel(20);
    zb->wuqi = 4;
    zb->isqianghua04 = 3;
    zb->zidanshanghai = zb->zidanshanghaiZhuanhuan = 10;
    DiRen& first = enemy({600, 300, 0});
    // Placed 60 units to the side of the shell's path, to be reached by the blast but not by the
    // shell. Same kind and level as the first enemy, so one starting value serves for both.
    DiRen& beside = enemy({660, 330, 0});
    float hp = first.hp;
    e.instantiate(launcher->baolie, {600, 150, 0});
    frames(30);
    EXPECT_FLOAT_EQ(hp - first.hp, 20) << "the shell, then its blast";
    EXPECT_FLOAT_EQ(hp - beside.hp, 10) << "the blast alone";
}

// ---------------------------------------------------------------- whirlwinds and effects

TEST_F(CombatTest, WhirlwindFlowsForwardByTimeAndSidewaysByFrames) {
    player->playPengzhuang = false;
    // Turned a quarter to the left: forward is -x, its right hand is +y.
    const struct {
        float dt;
        int frames;
        float sideways;
    } cases[] = {{1.0f / 60, 30, 3.0f}, {1.0f / 30, 15, 1.5f}};
    // Both cases last half a second and so move 40 units forward. The sideways drift halves with
    // the frame count: 30 frames give 3 units, 15 give 1.5.
    for (auto c : cases) {
        eng::GameObject& w = e.instantiate(launcher->xuanfeng, {1000, -1500, 0}, eng::Quat::angleZ(90));
        const eng::Vec3 from = w.transform().position();
        frames(c.frames, c.dt);
        const eng::Vec3 d = w.transform().position() - from;
        EXPECT_NEAR(d.x, -80 * c.dt * c.frames, 0.01f) << "80 units a second, whatever the frame rate";
        EXPECT_NEAR(d.y, c.sideways, 0.01f) << "a tenth of a unit each frame";
        e.destroy(w);
        frames(1);
    }
}

TEST_F(CombatTest, ShotsAndEffectsEndAfterTheirOwnLifetimes) {
    player->playPengzhuang = false;
    using Add = void (*)(eng::GameObject&);
    const struct {
        const char* what;
        Add add;
        float lifetime;
    } cases[] = {
        {"shell", [](eng::GameObject& o) { o.addComponent<Bao>(); }, 0.6f},
        {"blast", [](eng::GameObject& o) { o.addComponent<Baolietan>(); }, 0.55f},
        {"whirlwind", [](eng::GameObject& o) { o.addComponent<ZidanXuanfeng>(); }, 1.5f},
        {"boss hit", [](eng::GameObject& o) { o.addComponent<B1Zhongdan>(); }, 0.2f},
        {"effect", [](eng::GameObject& o) { o.addComponent<ShanchuWuti>(); }, 0.9f},
    };
    const float dt = 0.035f;  // no lifetime falls on a frame edge
    for (auto c : cases) {
        eng::GameObject& o = e.createObject(c.what);
        o.transform().setPosition({-1000, 1800, 0});
        c.add(o);
        eng::ObjectRef ref(&o);
        int n = 0;
        while (ref && n < 200) {
            e.runFrame(dt);
            ++n;
        }
        // Started in the first frame, the clock runs from the next one.
        EXPECT_EQ(n, 1 + static_cast<int>(std::ceil(c.lifetime / dt))) << c.what;
    }

    // The enemy's explosion waits for its effect to end it.
    eng::GameObject& boom = e.createObject("boom");
    auto& b = boom.addComponent<Boom>();
    eng::ObjectRef ref(&boom);
    // Ten seconds, far beyond the timed lifetimes above, show that no clock of its own ends the
    // explosion.
    frames(600);
    ASSERT_TRUE(ref);
    b.Pohuai();
    frames(1);
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- a run

TEST_F(CombatTest, FromTheStartButtonEnemiesComeAreShotAndPay) {
    // Undoes the gate opened in SetUp, so kills require the game itself to find an enemy in range.
    player->playPengzhuang = false;
    const int coins = zb->jinbishu;
    const float start = craft->transform().eulerAngles().z;
    zb->kaishiBUT();
    frames(20 * 60);
    EXPECT_GT(e.countWithTag("diren"), 10);
    EXPECT_GT(zb->shadishu, 5);
    // Asks for a change in the coins rather than a gain, so the check does not depend on the
    // direction.
    EXPECT_NE(zb->jinbishu, coins);
    EXPECT_NE(craft->transform().eulerAngles().z, start) << "the craft turned to its targets";
}
