// The long-term loop in the real game scene: the shop and the supporter
// reward, skill points, re-creation, rebirth and reincarnation, and what each
// leaves in the save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/XinXi.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Engine.h"
#include "platform/store/StorePart.h"
#include "scene/GameScene.h"
#include "tests/GameFixture.h"
#include "tests/ToastsOnScreen.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// Runs the handlers against the loaded game scene and reads the results from the live objects, the
// toasts on screen and the store. Most handlers act at once, while derived values and visibility
// follow on a later tick or frame.
class ProgressionTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        load();
    }

    // Hides the fixture's own load and may be called again in the middle of a test. It looks the
    // craft up anew, because a pointer into the previous scene would be stale.
    void load() {
        // A fatal assertion in a helper returns only from that helper; this wrapper stops here
        // too, before the scene is used.
        ASSERT_NO_FATAL_FAILURE(GameFixture::load());
        player = Player::player();
        ASSERT_NE(player, nullptr);
        holdLevels();
    }
    // One frame that runs exactly one tick and lets no time pass.
    void tick() {
        // Puts the tick timer past its due point, so the tick comes even though the frame itself
        // adds no time.
        zb->time = 1;
        e.runFrame(0);
    }
    // Earned points follow the player level from the next tick.
    void setPlayerLevel(int32_t level) {
        // Free points are the level minus the spent points, worked out in the tick. A test that
        // sets the spent count must do so before calling this.
        zb->playDengji = level;
        tick();
    }

    // False for an empty handle as well as for an object that is inactive or sits under an
    // inactive parent.
    bool shown(const eng::ObjectRef& o) const { return o && o->activeInHierarchy(); }
    std::vector<std::string> toasts() const {
        return toastsOnScreen(e);
    }
    // The newest toast still on screen, or a fixed word when there is none, so that silence can be
    // compared like any text. An older toast can still be found here, hence the clearing between
    // cases.
    std::string lastToast() const {
        std::vector<std::string> t = toasts();
        return t.empty() ? "(none)" : t.back();
    }
    // Toasts rise for two seconds; this lets the ones on screen go.
    void clearToasts() { frames(130); }

    eng::Store& store() { return eng::storeOf(e); }
    // A handler by name, as its button or a video's reward calls it.
    void call(const char* handler) {
        // An unknown name gives a null pointer and fails the test with that name instead of
        // crashing.
        const eng::ClassInfo::Method* m = zb->classInfo().find(handler);
        ASSERT_NE(m, nullptr) << handler;
        (*m)(*zb);
    }

    // Not owned, and valid only as long as the scene it came from; a test that causes a reload has
    // to look it up again.
    Player* player = nullptr;
};

// ---------------------------------------------------------------- shop

TEST_F(ProgressionTest, ShopPausesTheGameAndEveryWayOutButTheLifeStealTradeResumesIt) {
    struct Case {
        // Handlers go by name, so a single loop can press all the buttons.
        const char* handler;
        bool staysOpen;
    };
    const Case cases[] = {
        {"shangdianfanhuiBut", false}, {"GoumaiLiaoji", false}, {"QianghuaLiaoji", false},
        {"LingquMofazhen", false},     {"mai2", false},         {"Zhichizuozhe", false},
        {"Jineng", false},             {"mai1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        zb->shangdianbut();
        EXPECT_TRUE(shown(zb->goumai));
        EXPECT_EQ(e.time().timeScale, 0.0f);
        // The tick and the two-second save stand still.
        const float tickAcc = zb->time, saveAcc = zb->time2;
        frames(30);
        EXPECT_EQ(zb->time, tickAcc);
        EXPECT_EQ(zb->time2, saveAcc);
        call(c.handler);
        EXPECT_EQ(shown(zb->goumai), c.staysOpen);
        EXPECT_EQ(e.time().timeScale, c.staysOpen ? 0.0f : 1.0f);
        // Closes the shop for the row that left it open, and also puts away the skill panel that
        // the Jineng row has opened.
        zb->shangdianfanhuiBut();
        EXPECT_FALSE(shown(zb->jinengmianbanwuti));
    }
}

TEST_F(ProgressionTest, WingmanPurchaseNeedsEnemyLevel500AndFiveThousandGems) {
    struct Case {
        int32_t level, gems;
        const char* toast;
        int32_t gemsAfter, wingmen;
    };
    // The first two rows each miss one condition by one. The last shows that a higher level does
    // not change the price: 12000 - 5000 = 7000.
    const Case cases[] = {
        {499, 99999, "怪等级500后才买吧！", 99999, 0},
        {500, 4999, "资源不够！", 4999, 0},
        {500, 5000, nullptr, 0, 1},
        {1200, 12000, nullptr, 7000, 1},
    };
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: level 500 with 4999 gems
        // reads 50004999.
        SCOPED_TRACE(c.level * 100000 + c.gems);
        // Each case needs an empty save, because the checks below tell a key never written from
        // one written as 0.
        store().deleteAll();
        store().commit();
        load();
        zb->zhuanshengcishu = 5;  // past the re-creation ceilings
        zb->direndengji = c.level;
        zb->lvbaoshi = c.gems;
        zb->shangdianbut();
        zb->GoumaiLiaoji();
        EXPECT_EQ(lastToast(), c.toast ? c.toast : "(none)");
        EXPECT_EQ(zb->lvbaoshi, c.gemsAfter);
        EXPECT_EQ(zb->isLiaojipanduan, c.wingmen);
        EXPECT_FALSE(shown(zb->goumai));
        // A bought wingman and the gems paid for it are saved together.
        EXPECT_EQ(store().getInt("isliaojipanduan", -1), c.wingmen ? 1 : -1);
        // The default of -1 stands for a missing key. It matters in the third row, where the
        // purchase saves a balance of 0.
        EXPECT_EQ(store().getInt("lvbaoshi", -1), c.wingmen ? c.gemsAfter : -1);
        // The handler changes the count; the wingman itself appears on the next frame.
        frames(1);
        EXPECT_EQ(shown(zb->liaoji1), c.wingmen == 1);
    }
}

TEST_F(ProgressionTest, WingmanEnhancementNeedsAWingmanAndEightThousandGems) {
    // Plenty of gems, so the refusal can only be for the missing wingman.
    zb->lvbaoshi = 100000;
    zb->QianghuaLiaoji();
    EXPECT_EQ(lastToast(), "还没购买呢！");
    EXPECT_EQ(zb->lvbaoshi, 100000);
    EXPECT_EQ(zb->isQiangHualiaoji, 0);

    // The refusal above would otherwise still be on screen and could hide a missing second toast.
    clearToasts();
    zb->isLiaojipanduan = 1;
    zb->lvbaoshi = 7999;
    zb->QianghuaLiaoji();
    EXPECT_EQ(lastToast(), "资源不够！");
    EXPECT_EQ(zb->isQiangHualiaoji, 0);

    // Exactly two prices, so the second call must accept a balance equal to its cost.
    zb->lvbaoshi = 16000;
    zb->QianghuaLiaoji();
    zb->QianghuaLiaoji();
    EXPECT_EQ(zb->lvbaoshi, 0);
    EXPECT_EQ(zb->isQiangHualiaoji, 2);
    EXPECT_EQ(store().getInt("isqianghualiaoji", -1), 2);
    EXPECT_EQ(store().getInt("lvbaoshi", -1), 0);
    frames(1);
    // The label counts in units of ten thousand: two enhancements read as 500000.
    EXPECT_EQ(zb->liaojishanghaiText->text, "攻击力：50万");
}

TEST_F(ProgressionTest, MagicCircleIsClaimedOnceAndSavedAtOnce) {
    zb->guankancishu = 1;
    zb->shangdianbut();
    zb->LingquMofazhen();
    EXPECT_EQ(zb->isLingquMofazhen, 1);
    // Read before any frame runs, so the claim has written the key itself rather than left it to
    // the periodic save.
    EXPECT_EQ(store().getInt("islingqumofazhen", 0), 1);
    EXPECT_FALSE(shown(zb->goumai));
    frames(1);
    EXPECT_TRUE(shown(zb->mofazhen));
    EXPECT_FALSE(shown(zb->mofazhenlingqubt));
}

TEST_F(ProgressionTest, KillTradesForLifeStealAndHitPoints) {
    const int32_t xixue = player->playXixue;
    zb->shangdianbut();
    // One kill short of the price of 1000. The trade is refused silently, without a toast.
    zb->shadishu = 999;
    zb->mai1();
    EXPECT_EQ(zb->shadishu, 999);
    EXPECT_EQ(player->playXixue, xixue);
    EXPECT_EQ(lastToast(), "(none)");

    // Goes 2500, 1500, 500; the third call changes nothing, so life steal rises by exactly 2.
    zb->shadishu = 2500;
    zb->mai1();
    zb->mai1();
    zb->mai1();  // the third finds only 500
    EXPECT_EQ(zb->shadishu, 500);
    EXPECT_EQ(player->playXixue, xixue + 2);
    EXPECT_TRUE(shown(zb->goumai));

    // At two rebirths a kill is worth three hit points: 50 + 400 × 3 = 1250. All kills are spent
    // in one go.
    player->playZongHp = 50;
    zb->shadishu = 400;
    zb->zhuanshengcishu1 = 2;
    zb->mai2();
    EXPECT_EQ(player->playZongHp, 1250);
    EXPECT_EQ(zb->shadishu, 0);
    EXPECT_FALSE(shown(zb->goumai));
    EXPECT_EQ(e.time().timeScale, 1.0f);
    zb->mai2();  // with no kills it only closes the shop
    EXPECT_EQ(player->playZongHp, 1250);

    // A trade too big for an int still gives the most hit points, never a
    // wrapped negative maximum.
    zb->shadishu = 2000000000;
    zb->zhuanshengcishu1 = 40;
    zb->mai2();
    // The frame applies the cap of 900000000. The hit points must be positive too, since a wrapped
    // negative count would mean death.
    frames(1);
    EXPECT_EQ(player->playZongHp, 900000000);
    EXPECT_GT(player->playHp, 0);
}

TEST_F(ProgressionTest, SupporterRewardPaysByCountUpToThirtyWithItsCooldown) {
    struct Case {
        int32_t before;
        int32_t after, gems, coins;
        float cooldown;
    };
    // Gems are 800 + 100 × the new count and coins 10000 × the new count. The cooldown goes by the
    // new count as well: the fifth reward still gives 30 s, the sixth 120 s. A saved count above
    // the limit, such as 45, comes back to 30.
    const Case cases[] = {
        {0, 1, 900, 10000, 30},      {4, 5, 1300, 50000, 30},     {5, 6, 1400, 60000, 120},
        {9, 10, 1800, 100000, 120},  {10, 11, 1900, 110000, 180}, {19, 20, 2800, 200000, 180},
        {20, 21, 2900, 210000, 300}, {29, 30, 3800, 300000, 300}, {30, 30, 3800, 300000, 300},
        {45, 30, 3800, 300000, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // This runs over two seconds of play, so it has to come before the balances are set; play
        // could change them.
        clearToasts();
        zb->guankancishu = c.before;
        zb->lvbaoshi = 1000;
        zb->jinbishu = 5;
        zb->Zhichizuozhe();
        EXPECT_EQ(zb->guankancishu, c.after);
        EXPECT_EQ(lastToast(), "获得了" + std::to_string(c.after) + "次加成了,感谢支持！\n获得了" +
                                   std::to_string(c.gems) + "绿宝石和" + std::to_string(c.coins) + "金币");
        EXPECT_EQ(zb->lvbaoshi, 1000 + c.gems);
        EXPECT_EQ(zb->jinbishu, 5 + c.coins);
        // No frame has run since the reward, so the cooldown still has its full value and can be
        // compared exactly.
        EXPECT_EQ(zb->time6, c.cooldown);
        EXPECT_EQ(store().getInt("guankancishu", -1), c.after);
        EXPECT_EQ(store().getInt("lvbaoshi", -1), 1000 + c.gems);
        EXPECT_EQ(store().getInt("jin", -1), 5 + c.coins);
        frames(1);
        // The shop is closed at this point, so the lock's own flag is asked rather than its
        // visibility on screen.
        EXPECT_TRUE(zb->zichizuozhesuo->activeSelf());  // over its button in the shop
    }
}

// ---------------------------------------------------------------- skills

TEST_F(ProgressionTest, SkillPointsNeedFreePointsFirstThenRoomUnderTheCap) {
    // In the order of kSkillRules. The limits are written out here so that a change in the rules
    // shows up as a failure.
    const int32_t caps[8] = {20, 20, 10, 1000, 1001, 1000, 20, 40};
    for (size_t i = 0; i < kSkillRules.size(); ++i) {
        const SkillRule& rule = kSkillRules[i];
        SCOPED_TRACE(rule.handler);
        EXPECT_EQ(rule.maxPoints, caps[i]);
        // A reference into the game object through the rule's member pointer, so that writing it
        // sets the skill's real count.
        int32_t& points = zb->*rule.points;

        // No free points: the shortage wins, even at the cap.
        for (int32_t startPoints : {0, caps[i]}) {
            clearToasts();
            points = startPoints;
            // Five spent at level 5 leaves 5 - 5 = 0 free points.
            zb->yiyongJinengdian = 5;
            setPlayerLevel(5);
            call(rule.handler);
            EXPECT_EQ(lastToast(), "技能点不足！");
            EXPECT_EQ(points, startPoints);
            EXPECT_EQ(zb->yiyongJinengdian, 5);
        }
        // Free points at the cap.
        clearToasts();
        points = caps[i];
        zb->yiyongJinengdian = 0;
        setPlayerLevel(5000);
        call(rule.handler);
        EXPECT_EQ(lastToast(), "这个技能上限了");
        EXPECT_EQ(points, caps[i]);
        EXPECT_EQ(zb->yiyongJinengdian, 0);
        // One below the cap: the last point goes in, and both counts are saved.
        points = caps[i] - 1;
        call(rule.handler);
        EXPECT_EQ(points, caps[i]);
        EXPECT_EQ(zb->yiyongJinengdian, 1);
        EXPECT_EQ(store().getInt(cundang::key(rule.cun), -1), caps[i]);
        EXPECT_EQ(store().getInt("yiyongjinengdian", -1), 1);
        // Cleared so that the points of this skill do not carry over into the checks of the next.
        points = 0;
    }
}

TEST_F(ProgressionTest, RebirthKeepTakesAThousandAndFirstPointWhereDeathKeepStops) {
    setPlayerLevel(3000);
    // Both skills start at 1000 points. One has a cap of 1001 and accepts another, the other has a
    // cap of 1000 and refuses.
    zb->jinengzhuanshengbaoliudianshu = 1000;
    zb->jinengsiwangbaoliudianshu = 1000;
    zb->JinengBaoliuZhuansheng();
    EXPECT_EQ(zb->jinengzhuanshengbaoliudianshu, 1001);
    zb->JinengBaoliuSiwang();
    EXPECT_EQ(zb->jinengsiwangbaoliudianshu, 1000);
    EXPECT_EQ(lastToast(), "这个技能上限了");
    // A point keeps 100 levels, so 1001 and 1000 points become 100100 and 100000 after the tick.
    tick();
    EXPECT_EQ(zb->jinengzhuanshengbaoliu, 100100);
    EXPECT_EQ(zb->jinengsiwangbaoliu, 100000);
}

TEST_F(ProgressionTest, SpentAboveEarnedLeavesNoFreePoint) {
    zb->yiyongJinengdian = 12;
    setPlayerLevel(10);
    // 10 - 12 = -2 is kept as a negative number, so the handlers have to refuse everything below
    // one, not just zero.
    EXPECT_EQ(zb->xianyouJinengdian, -2);
    for (const SkillRule& rule : kSkillRules) {
        clearToasts();
        call(rule.handler);
        EXPECT_EQ(lastToast(), "技能点不足！") << rule.handler;
        EXPECT_EQ(zb->*rule.points, 0);
    }
}

TEST_F(ProgressionTest, SkillEffectsActFromTheNextTickAndTheResetFreesEveryPoint) {
    setPlayerLevel(30);
    // Two points in each of the eight skills: 16 spent, and 30 - 16 = 14 free after the tick.
    for (const SkillRule& rule : kSkillRules) {
        call(rule.handler);
        call(rule.handler);
    }
    EXPECT_EQ(zb->yiyongJinengdian, 16);
    EXPECT_FLOAT_EQ(zb->jinengjinbi, 1.0f);  // not before the tick
    // Turns the points into effects: two points add 1.0 to the coin and experience factors and 0.4
    // to the attack factor, and give 20 life steal and 200 kept levels.
    tick();
    EXPECT_FLOAT_EQ(zb->jinengjinbi, 2.0f);
    EXPECT_EQ(zb->jinengshaguai, 2);
    EXPECT_EQ(zb->jinengbaoshi, 2);
    EXPECT_EQ(zb->jinengxixue, 20);
    EXPECT_EQ(zb->jinengzhuanshengbaoliu, 200);
    EXPECT_EQ(zb->jinengsiwangbaoliu, 200);
    EXPECT_FLOAT_EQ(zb->jinengjingyan, 2.0f);
    EXPECT_FLOAT_EQ(zb->jinenggongji, 1.4f);
    EXPECT_EQ(zb->xianyouJinengdian, 14);
    EXPECT_EQ(zb->jinenggongjidianshuText->text, "2");
    EXPECT_EQ(zb->yiyongjinengdianshuText->text, "16");

    // The kill reward uses them: three kills a kill with two kill points.
    zb->shadishu = 0;
    // Reports a death by hand and calls the reward directly, so no enemy has to be fought. The
    // reward is one kill plus the two from the skill.
    zb->isdirensiwang = true;
    zb->zengjiaziyuan();
    EXPECT_EQ(zb->shadishu, 3);
    // The damage follows a tick later still.
    zb->zidanshanghaiZhuanhuan = 10;
    tick();
    EXPECT_FLOAT_EQ(zb->zidanshanghai, 14.0f);

    zb->Jineng();
    EXPECT_TRUE(shown(zb->jinengmianbanwuti));
    // Resets the points and closes the panel in one call. The zeros are saved at once, but the
    // effects last until the next tick.
    zb->Chongzhijinengfangfa();
    EXPECT_FALSE(shown(zb->jinengmianbanwuti));
    EXPECT_EQ(zb->yiyongJinengdian, 0);
    for (const SkillRule& rule : kSkillRules) {
        EXPECT_EQ(zb->*rule.points, 0) << rule.handler;
        EXPECT_EQ(store().getInt(cundang::key(rule.cun), -1), 0) << rule.handler;
    }
    EXPECT_EQ(store().getInt("yiyongjinengdian", -1), 0);
    tick();
    // Everything earned is free again, 30 - 0, and the factors are back at 1, which leaves the
    // rewards unchanged.
    EXPECT_EQ(zb->xianyouJinengdian, 30);
    EXPECT_FLOAT_EQ(zb->jinengjinbi, 1.0f);
    EXPECT_FLOAT_EQ(zb->jinengjingyan, 1.0f);
    EXPECT_FLOAT_EQ(zb->jinenggongji, 1.0f);
}

// ---------------------------------------------------------------- re-creation

TEST_F(ProgressionTest, ReCreationPricesByStageAndByCount) {
    struct Case {
        const char* name;
        int32_t stage, count, coins, gems;
        // After:
        int32_t countAfter, coinsAfter, gemsAfter, goal;
        const char* toast;
        bool lockShown;
    };
    // In stages 1 and 3 the price is the stage in coins and 100 times that in gems, and the kill
    // goal becomes 30 times the stage. In stage 6 it goes by the count: the next number in coins
    // and 100 times that in gems, at most 1000. After twelve that is 13 coins and 1000 gems. Stage
    // 0 does nothing at all.
    const Case cases[] = {
        {"stage 1, exactly the price", 1, 0, 1, 100, 1, 0, 0, 30, nullptr, true},
        {"stage 1, no coin", 1, 0, 0, 5000, 0, 0, 5000, 10, "提示：再造要100宝石", false},
        {"stage 3", 3, 2, 10, 1000, 3, 7, 700, 90, nullptr, true},
        {"stage 3, short of gems", 3, 2, 10, 299, 2, 10, 299, 10, "提示：再造要300宝石", false},
        {"stage 5 tip quotes the count", 5, 1, 0, 0, 1, 0, 0, 10, "提示：再造要200宝石", false},
        {"stage 0", 0, 0, 1000, 5000, 0, 1000, 5000, 10, nullptr, false},
        {"stage 6, five made", 6, 5, 10, 1000, 6, 4, 400, 10, nullptr, false},
        {"stage 6, twelve made", 6, 12, 13, 1000, 13, 0, 0, 10, nullptr, false},
        {"stage 6, twelve made, short", 6, 12, 13, 999, 12, 13, 999, 10, "提示：再造要1000宝石", false},
        {"stage 6, nine made, short", 6, 9, 10, 999, 9, 10, 999, 10, "提示：再造要1000宝石", false},
        {"stage 6, ten made, short", 6, 10, 11, 999, 10, 11, 999, 10, "提示：再造要1000宝石", false},
        {"stage 6, eight made, short", 6, 8, 8, 900, 8, 8, 900, 10, "提示：再造要900宝石", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteAll();
        // The stage enters through the save and the load; the rest is set on the live object
        // afterwards.
        store().setInt("zhuan", c.stage);
        store().commit();
        load();
        zb->zhuanshengcishu = c.count;
        zb->jinbishu = c.coins;
        zb->lvbaoshi = c.gems;
        // Hidden first, so that a visible lock afterwards can only come from the press.
        zb->zhuanshengsuo->setActive(false);
        zb->zhuanshengBT();
        EXPECT_EQ(zb->zhuanshengcishu, c.countAfter);
        EXPECT_EQ(zb->jinbishu, c.coinsAfter);
        EXPECT_EQ(zb->lvbaoshi, c.gemsAfter);
        EXPECT_EQ(zb->zhuanshengguaiwu, c.goal);
        EXPECT_EQ(lastToast(), c.toast ? c.toast : "(none)");
        EXPECT_EQ(shown(zb->zhuanshengsuo), c.lockShown);
        // A press either changes the count and saves all four keys, or is refused and leaves all
        // four unwritten, which read as -1.
        const bool made = c.countAfter != c.count;
        EXPECT_EQ(store().getInt("zhuanshengcishu", -1), made ? c.countAfter : -1);
        EXPECT_EQ(store().getInt("lvbaoshi", -1), made ? c.gemsAfter : -1);
        EXPECT_EQ(store().getInt("jin", -1), made ? c.coinsAfter : -1);
        EXPECT_EQ(store().getInt("zhuanshengguaiwu", -1), made ? c.goal : -1);
    }
}

// ---------------------------------------------------------------- rebirth

TEST_F(ProgressionTest, RebirthPressWithTooFewReCreationsDoesNothing) {
    // The accepted presses in these tests stand at 2, 12 and 14 re-creations for the first, sixth
    // and seventh rebirth, twice the new number. The third would need 6, and here there are 3.
    zb->zhuanshengcishu = 3;
    zb->zhuanshengcishu1 = 2;
    zb->direndengji = 80;
    zb->zhuanshengBT1();
    EXPECT_EQ(zb->zhuanshengcishu1, 2);
    EXPECT_EQ(zb->direndengji, 80);
    EXPECT_EQ(lastToast(), "(none)");
    // The press must not write anything either; a missing key shows that more strictly than an
    // unchanged value.
    EXPECT_FALSE(store().hasInt("wuqi"));
    EXPECT_FALSE(store().hasInt("zhuanshengcishu1"));
}

TEST_F(ProgressionTest, FirstRebirthAtLevel58) {
    zb->zhuanshengcishu = 2;
    zb->direndengji = 58;
    zb->lvbaoshi = 0;
    // Both are hidden beforehand so that the checks for visibility below depend on the rebirth.
    zb->zhuanshengbut->setActive(false);
    zb->zhuanshengsuo1->setActive(false);
    zb->zhuanshengBT1();
    EXPECT_EQ(zb->zhuanshengcishu1, 1);
    // One and a half gems for each enemy level: 58 × 1.5 = 87.
    EXPECT_EQ(zb->lvbaoshi, 87);
    // n × n × 100 + 500 with n = 1.
    EXPECT_EQ(player->playZongHp, 600);
    EXPECT_EQ(player->playXixue, 4);
    // The rebirth leaves level 0, in the save as well; the following tick raises it to 1.
    EXPECT_EQ(zb->direndengji, 0);
    EXPECT_EQ(lastToast(), "1转成功！");
    EXPECT_TRUE(shown(zb->zhuanshengsuo));
    EXPECT_TRUE(shown(zb->zhuanshengbut));
    EXPECT_TRUE(shown(zb->zhuanshengsuo1));
    // Saved: the rebirth's own keys and the ones written after it.
    const std::pair<const char*, int32_t> saved[] = {
        {"zhuanshengcishu1", 1}, {"lvbaoshi", 87},   {"playzonghp", 600}, {"playxixue", 4},
        {"direndengji", 0},      {"zhuanshengcishu", 2}, {"wuqi", 1},     {"zhuanshengguaiwu", 10},
        {"isqianghua01", 0},     {"isqianghua05", 0}, {"guankancishu", 0}, {"zhuan", 0},
    };
    for (auto [key, value] : saved) EXPECT_EQ(store().getInt(key, -1), value) << key;
    EXPECT_TRUE(store().hasFloat("shuangbeishijian"));

    tick();
    EXPECT_EQ(zb->direndengji, 1);
    // The gem toast follows 0.4 s of game time later, and waits while the shop is open.
    frames(20);  // 0.33 s
    EXPECT_EQ(lastToast(), "1转成功！");
    // With the shop open the scaled time stands still, so a full second of frames must not bring
    // the toast any nearer.
    zb->shangdianbut();
    frames(60);
    EXPECT_EQ(lastToast(), "1转成功！");
    zb->shangdianfanhuiBut();
    // 20 + 5 frames make about 0.42 s of running time, just past the 0.4 s.
    frames(5);
    EXPECT_EQ(lastToast(), "获得宝石+87");
}

TEST_F(ProgressionTest, SixRebirthsAreFreeAndTheSeventhCostsSixHundredGems) {
    zb->zhuanshengcishu = 12;
    // Five done, so this press makes the sixth, the last one without a price, and works with no
    // gems at all.
    zb->zhuanshengcishu1 = 5;
    zb->direndengji = 100;
    zb->lvbaoshi = 0;
    zb->zhuanshengBT1();
    EXPECT_EQ(zb->zhuanshengcishu1, 6);
    EXPECT_EQ(zb->lvbaoshi, 150);
    // 6 × 6 × 100 + 500.
    EXPECT_EQ(player->playZongHp, 4100);

    clearToasts();
    zb->zhuanshengcishu = 14;
    // The last rebirth took the level down, so it is set again. One gem below the price must leave
    // count, gems and level as they were.
    zb->direndengji = 100;
    zb->lvbaoshi = 599;
    zb->zhuanshengBT1();
    EXPECT_EQ(lastToast(), "提示：转生要600宝石");
    EXPECT_EQ(zb->zhuanshengcishu1, 6);
    EXPECT_EQ(zb->lvbaoshi, 599);
    EXPECT_EQ(zb->direndengji, 100);

    zb->lvbaoshi = 600;
    zb->zhuanshengBT1();
    EXPECT_EQ(zb->zhuanshengcishu1, 7);
    // The price is taken and the reward added: 600 - 600 + 100 × 1.5 = 150.
    EXPECT_EQ(zb->lvbaoshi, 150);
    EXPECT_EQ(player->playXixue, 16);
}

// n × n × 100 + 500 maximum hit points; past what an int holds, the most it
// holds, never a wrapped negative maximum, however large the saved count.
TEST_F(ProgressionTest, RebirthHitPointsHoldAtTheTopOfAnInt) {
    struct Case {
        int32_t rebirthsBefore, zongHp;
    };
    // 4633 before makes n = 4634, and 4634 × 4634 × 100 + 500 = 2147396100 still fits. With n =
    // 4635 the sum is 2148323000, past INT32_MAX. In the last row n itself is INT32_MAX.
    const Case cases[] = {
        {0, 600}, {4633, 2147396100}, {4634, INT32_MAX}, {1000000000, INT32_MAX}, {INT32_MAX - 1, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rebirthsBefore);
        zb->zhuanshengcishu1 = c.rebirthsBefore;
        zb->direndengji = 100;
        // Goes straight to the saving handler, so no re-creations or gems have to be arranged for
        // these counts.
        call("zhuanshengbaocun");
        EXPECT_EQ(player->playZongHp, c.zongHp);
        EXPECT_EQ(store().getInt("playzonghp", -1), c.zongHp);
    }
}

// The refused paid rebirth writes its keys all the same; the life steal it
// writes is the craft's own, so what the shop sold survives a quick restart.
TEST_F(ProgressionTest, RefusedPaidRebirthKeepsTheLifeStealBoughtSince) {
    zb->zhuanshengcishu = 14;
    zb->zhuanshengcishu1 = 6;
    zb->lvbaoshi = 0;
    // 14 plus two trades makes 16. The checks below look for 16, so a save that fell back to the
    // 14 from before the trades would be noticed.
    player->playXixue = 14;
    zb->shadishu = 3000;
    zb->shangdianbut();
    zb->mai1();
    zb->mai1();
    zb->shangdianfanhuiBut();
    zb->zhuanshengsuo->setActive(false);
    zb->zhuanshengBT1();
    EXPECT_EQ(lastToast(), "提示：转生要600宝石");
    EXPECT_EQ(store().getInt("playxixue", -1), 16);
    EXPECT_EQ(store().getInt("zhuanshengcishu1", -1), 6);
    EXPECT_TRUE(shown(zb->zhuanshengsuo));
    EXPECT_TRUE(shown(zb->zhuanshengbut));
    e.runFrame(0);  // commits; no periodic save
    // Stands for the quick restart: the scene is built again from what the store holds.
    load();
    EXPECT_EQ(player->playXixue, 16);
}

TEST_F(ProgressionTest, RebirthKeepsTheEnemyLevelUpToItsKeepLevels) {
    struct Case {
        int32_t points, level, after;
    };
    // What remains is the level minus one, at most 100 for each point. With 3 points, 250 gives
    // 249, 301 gives 300 and 900 is cut to 300. Without points nothing remains.
    const Case cases[] = {{3, 250, 249}, {3, 900, 300}, {3, 300, 299}, {3, 301, 300}, {0, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        zb->jinengzhuanshengbaoliudianshu = c.points;
        // Turns the points into kept levels, which the rebirth reads; without the tick it would
        // use those of the previous row.
        tick();
        // More re-creations than a first rebirth needs, and the rebirth count back at 0 so that no
        // price applies.
        zb->zhuanshengcishu = 100;
        zb->zhuanshengcishu1 = 0;
        zb->direndengji = c.level;
        zb->zhuanshengBT1();
        EXPECT_EQ(zb->direndengji, c.after);
        EXPECT_EQ(store().getInt("direndengji", -1), c.after);
    }
}

// ---------------------------------------------------------------- reincarnation

TEST_F(ProgressionTest, ReincarnationPanelOpensFromLevel1000) {
    zb->direndengji = 999;
    zb->shangdianbut();
    // A refused press shows the toast but closes the shop all the same.
    zb->Zhenshangmianban1000BT();
    EXPECT_FALSE(shown(zb->zhenshang1000mianban));
    EXPECT_FALSE(shown(zb->goumai));
    EXPECT_EQ(lastToast(), "怪等级不够1000");
    zb->direndengji = 1000;
    zb->Zhenshangmianban1000BT();
    EXPECT_TRUE(shown(zb->zhenshang1000mianban));
    zb->Zhenshangfanhuibt();
    EXPECT_FALSE(shown(zb->zhenshang1000mianban));
}

TEST_F(ProgressionTest, ReincarnationAtTheWrongTierPaysOnlyTheToast) {
    struct Case {
        const char* tier;
        int32_t level;
        const char* toast;
    };
    // The lower tier takes levels 1000 to 1999 and the upper tier starts at 2000, so the rows sit
    // just outside each range.
    const Case cases[] = {
        {"Zhenshang1000bt", 999, "怪等级不对，是不是要点2000档！"},
        {"Zhenshang1000bt", 2000, "怪等级不对，是不是要点2000档！"},
        {"Zhenshang2000bt", 1999, "怪等级不对，是不是要点1000档！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        clearToasts();
        zb->direndengji = c.level;
        zb->zhuanshengcishu1 = 4;
        // Opened by hand, so that the check below shows that even a refused press closes the
        // panel.
        zb->zhenshang1000mianban->setActive(true);
        call(c.tier);
        EXPECT_EQ(lastToast(), c.toast);
        EXPECT_FALSE(shown(zb->zhenshang1000mianban));
        EXPECT_EQ(zb->zhuanshengcishu1, 4);
        EXPECT_EQ(zb->zhenshangcishu1000, 0);
        EXPECT_EQ(zb->zhenshangcishu2000, 0);
        // A scene load that had been asked for would happen in this frame and replace the game
        // object.
        e.runFrame(0);
        EXPECT_EQ(ZidanButton::zidanbuttondanli(), zb);  // no reload
    }
}

// Every key the game writes, with a value that is not its default.
struct SavedKey {
    const char* key;
    bool isFloat;
    bool kept;
};
const SavedKey kEveryKey[] = {
    {"jin", false, false},          {"shadishu", false, false},
    {"lvbaoshi", false, true},      {"direndengji", false, false},
    {"shanghai", true, false},      {"shanghaihuafei", false, false},
    {"gongjidengji", true, false},  {"shuadijiange", true, false},
    {"shuadihuafei", false, false}, {"fashejiange", true, false},
    {"zisuhuafei", false, false},   {"shuangbeishijian", true, true},
    {"time6", true, false},         {"playdengji", false, true},
    {"playjingyan", true, true},    {"yiyongjinengdian", false, true},
    {"jinengjinbidianshu", false, true}, {"jinengshaguaidianshu", false, true},
    {"jinengbaoshidianshu", false, true}, {"jinengxixuedianshu", false, true},
    {"jinengzhuanshengbaoliudianshu", false, true}, {"jinengsiwangbaoliudianshu", false, true},
    {"jinengjingyandianshu", false, true}, {"jinenggongjidianshu", false, true},
    {"zhuanshengcishu", false, false}, {"zhuanshengcishu1", false, false},
    {"zhuan", false, false},        {"zhuanshengguaiwu", false, false},
    {"wuqi", false, false},         {"isqianghua01", false, false},
    {"isqianghua02", false, false}, {"isqianghua03", false, false},
    {"isqianghua04", false, false}, {"isqianghua05", false, false},
    {"isqianghua06", false, false}, {"isliaojipanduan", false, true},
    {"isqianghualiaoji", false, false}, {"islingqumofazhen", false, true},
    {"guankancishu", false, true},  {"zhenshangcishu1000", false, true},
    {"zhenshangcishu2000", false, true}, {"zhenshang2000", false, true},
    {"zhuanshengzhenshang", false, true}, {"playhp", false, false},
    {"playzonghp", false, false},   {"playxixue", false, false},
    {"guaiwushuliang", false, false}, {"xueliang", false, false},
    {"tuichutime", false, false},
};

// A whole save of round `round`: every key set, the kept ones to values the
// reincarnation of that round must carry over.
void writeOldSave(eng::Store& st, int32_t round) {
    st.deleteAll();
    // First a filler for each key, depending on the round, so that leftovers of another round can
    // be recognised. The particular values below overwrite some of them and must come after.
    for (const SavedKey& k : kEveryKey) {
        if (k.isFloat)
            st.setFloat(k.key, 3.5f + static_cast<float>(round));
        else
            st.setInt(k.key, 7 + round);
    }
    // Within what the game allows, so nothing on the first frames moves them.
    st.setInt("guankancishu", 3);
    st.setInt("zhenshangcishu1000", 1);
    st.setInt("zhenshangcishu2000", 0);
    // Inside the range of the lower tier, so that the reincarnation is accepted.
    st.setInt("direndengji", 1500);
    st.setInt("zhuanshengcishu", 20);
    st.setInt("zhuanshengcishu1", 2);
    st.setInt("jin", 0);
    st.setInt("wuqi", 1);
    st.setInt("isliaojipanduan", 2);
    st.setInt("islingqumofazhen", 1);
    // Identifies the round: the key survives the reincarnation, so the number can be read back
    // from an old and from a new save alike.
    st.setInt("playdengji", 40 + round);
    st.setInt("yiyongjinengdian", 0);
    for (const SkillRule& s : kSkillRules) st.setInt(cundang::key(s.cun), 0);
    // Has to follow the loop that clears the skills. Together with one spent point it keeps the
    // two counts in agreement.
    st.setInt("jinenggongjidianshu", 1);
    st.setInt("yiyongjinengdian", 1);
    // 0.25 has an exact binary form, so it can be compared for equality after the round trip.
    st.setFloat("playjingyan", 0.25f);
    st.setFloat("shuangbeishijian", 100.0f + static_cast<float>(round));
}

// What the reincarnation of a round's save must leave: the kept keys only.
::testing::AssertionResult isNewSave(const eng::Store& st, int32_t round) {
    for (const SavedKey& k : kEveryKey) {
        const bool has = k.isFloat ? st.hasFloat(k.key) : st.hasInt(k.key);
        // Works both ways: a key that should have gone and a key that should have stayed are both
        // reported by name.
        if (has != k.kept) return ::testing::AssertionFailure() << k.key << (has ? " kept" : " lost");
    }
    // The gems come to 4500 from level 1500 plus 2000 for the second reincarnation; the old
    // balance is not added. The damage of 7 + round grows by 500 for each of the two rebirths.
    const std::pair<const char*, int32_t> ints[] = {
        {"lvbaoshi", 1500 * 3 + 1000 * 2}, {"guankancishu", 3}, {"zhenshangcishu1000", 2},
        {"zhenshangcishu2000", 0}, {"playdengji", 40 + round}, {"jinenggongjidianshu", 1},
        {"yiyongjinengdian", 1}, {"zhuanshengzhenshang", 7 + round + 500 * 2},
    };
    for (auto [key, value] : ints)
        if (st.getInt(key, -1) != value)
            return ::testing::AssertionFailure() << key << " = " << st.getInt(key, -1) << ", not " << value;
    if (st.getFloat("playjingyan", -1) != 0.25f) return ::testing::AssertionFailure() << "playjingyan";
    // This time runs down during play, so up to one second less than the saved value is accepted,
    // but never more.
    if (st.getFloat("shuangbeishijian", -1) > 100.0f + static_cast<float>(round) ||
        st.getFloat("shuangbeishijian", -1) < 99.0f + static_cast<float>(round))
        return ::testing::AssertionFailure() << "shuangbeishijian " << st.getFloat("shuangbeishijian", -1);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult isOldSave(const eng::Store& st, int32_t round) {
    // An old save has all the keys, so a single missing one means that part of it was already
    // cleared.
    for (const SavedKey& k : kEveryKey)
        if (!(k.isFloat ? st.hasFloat(k.key) : st.hasInt(k.key))) return ::testing::AssertionFailure() << k.key;
    if (st.getInt("playdengji", -1) != 40 + round) return ::testing::AssertionFailure() << "playdengji";
    // A key that a reincarnation drops, so its value shows that this part of the save also belongs
    // to the round.
    if (st.getInt("isqianghua06", -1) != 7 + round) return ::testing::AssertionFailure() << "isqianghua06";
    return ::testing::AssertionSuccess();
}

// One reincarnation from a loaded save, with everything that would write in
// the same frame armed: the two-second save due, the supporter cooldown
// running, the automatic buying on.
void reincarnate() {
    // Looked up here rather than taken from a fixture, because the child process of the kill test
    // uses this function too.
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    zb->time2 = 10;
    zb->time6 = 100;
    zb->iszidongshengji = true;
    zb->Zhenshang1000bt();
}

TEST_F(ProgressionTest, ReincarnationKeepsOnlyItsKeysAndTheNewSceneStartsFromThem) {
    writeOldSave(store(), 0);
    store().commit();
    load();
    EXPECT_EQ(zb->direndengji, 1500);
    // Emptied so that the message looked for later must come from this reincarnation.
    e.log().clear();
    // A handle that turns empty when its object goes, which a plain pointer could not show.
    const eng::Ref<ZidanButton> before(zb);
    reincarnate();
    EXPECT_EQ(zb->zhuanshengcishu, 0);
    EXPECT_EQ(zb->zhuanshengcishu1, 0);
    EXPECT_EQ(zb->zhenshangcishu1000, 2);
    // 7 from the old save plus 500 for each of its two rebirths. The counters are already reset in
    // the old scene, before the reload.
    EXPECT_EQ(zb->zhuanshengzhenshang, 7 + 1000);
    // Nothing the old scene does until the new one starts reaches the store.
    frames(1);
    EXPECT_FALSE(before);  // the scene was loaded anew
    EXPECT_TRUE(isNewSave(store(), 0));
    // The first frame of the new scene must not write the defaults of a fresh game into the save.
    frames(1);
    EXPECT_TRUE(isNewSave(store(), 0));
    EXPECT_TRUE(e.log().contains("lunhui完成"));

    // A new game but for what was kept.
    zb = ZidanButton::zidanbuttondanli();
    player = Player::player();
    EXPECT_EQ(zb->lvbaoshi, 6500);
    EXPECT_EQ(zb->jinbishu, 100);
    EXPECT_EQ(zb->shadishu, 0);
    EXPECT_EQ(zb->direndengji, 1);
    EXPECT_EQ(zb->zhuanshengcishu, 0);
    EXPECT_EQ(zb->zhuanshengcishu1, 0);
    EXPECT_EQ(zb->zhuan, 0);
    EXPECT_EQ(zb->wuqi, 1);
    EXPECT_EQ(zb->isqianghua06, 0);
    EXPECT_EQ(zb->isQiangHualiaoji, 0);
    EXPECT_EQ(zb->isLiaojipanduan, 2);
    EXPECT_EQ(zb->isLingquMofazhen, 1);
    EXPECT_EQ(zb->guankancishu, 3);
    EXPECT_EQ(zb->playDengji, 40);
    EXPECT_EQ(zb->jinenggongjidianshu, 1);
    // The old scene had 100 s of cooldown left; that key is not kept, so the new scene starts with
    // none.
    EXPECT_LT(zb->time6, 0.0f);
    EXPECT_EQ(player->playHp, 50);
    EXPECT_EQ(player->playZongHp, 50);
    EXPECT_EQ(player->playXixue, 1);
    EXPECT_FLOAT_EQ(zb->zidanshanghaiZhuanhuan, 2.0f);
    EXPECT_EQ(ShuaXin::shuaxindanli()->shuadihuafei, 500);
    // And the new scene saves again.
    frames(130);
    EXPECT_TRUE(store().hasInt("jin"));
}

TEST_F(ProgressionTest, ReincarnationOfThe2000KindTurnsTheLevelIntoDamage) {
    zb->direndengji = 2500;
    zb->zhuanshengcishu = 30;
    zb->zhuanshengcishu1 = 10;
    zb->zhenshang2000 = 100;
    zb->Zhenshang2000bt();
    // 100 + 2500 × 2 = 5100: the enemy level counts twice.
    EXPECT_EQ(zb->zhenshang2000, 5100);
    EXPECT_EQ(zb->zhenshangcishu2000, 1);
    // 500 for each of the ten rebirths.
    EXPECT_EQ(zb->zhuanshengzhenshang, 5000);
    EXPECT_EQ(zb->lvbaoshi, 2000);
    // One frame to replace the scene and one for the new scene to start.
    frames(2);
    zb = ZidanButton::zidanbuttondanli();
    EXPECT_EQ(zb->zhenshang2000, 5100);
    EXPECT_EQ(zb->zhenshangcishu2000, 1);
    EXPECT_EQ(zb->zhuanshengzhenshang, 5000);
    EXPECT_EQ(zb->lvbaoshi, 2000);
    // The label shows the sum of both kinds: 5100 + 5000.
    EXPECT_EQ(zb->zhenshangText->text, "10100");
}

// ---------------------------------------------------------------- a kill in the middle

// A process that reincarnates over and over, killed wherever it is: the save
// it leaves is a whole old one or a whole new one, never a cleared or a
// mixed one.
[[noreturn]] void reincarnateForever(const std::string& path, int fd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The child builds its own engine, log and store after the fork and shares nothing with the
    // parent but the file path and the pipe.
    eng::Engine e;
    eng::Log log;
    eng::setStore(e, eng::Store::open(path, log));
    // Each step that can fail has its own exit code, which the parent prints as part of the
    // status.
    if (!eng::hasStore(e)) ::_exit(2);
    scene::registerGameScene(e);
    for (int32_t round = 1;; ++round) {
        writeOldSave(eng::storeOf(e), round);
        // The whole old save must be committed before the scene is loaded from it, so that a kill
        // during the load still finds a complete round.
        if (!eng::storeOf(e).commit()) ::_exit(3);
        if (!e.loadSceneNow(scene::kGameScene)) ::_exit(4);
        reincarnate();
        e.runFrame(kFrame);  // the old scene's last frame: the new save commits
        e.runFrame(kFrame);  // the new scene starts
        // 6500 gems show that the new scene really started from the kept keys, not from an old or
        // an empty save.
        if (ZidanButton::zidanbuttondanli()->lvbaoshi != 6500) ::_exit(5);
        // Tells the parent that this round is complete. The next one starts at once, so a kill
        // after the message lands somewhere in the following work.
        if (::write(fd, &round, sizeof round) != sizeof round) ::_exit(6);
    }
}

TEST(ReincarnationKillTest, KilledAnywhereLeavesAWholeOldOrAWholeNewSave) {
    // The process id in the name keeps test runs at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lunhui-kill-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "save.db").string();
    // A fixed seed repeats the same numbers of rounds and the same delays; the exact place of the
    // kill still depends on scheduling.
    std::mt19937 rng(7);
    for (int attempt = 0; attempt < 12; ++attempt) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // Never returns, so the child cannot run on into the checks below or into other tests.
            reincarnateForever(path, fds[1]);
        }
        ::close(fds[1]);
        // One to four finished rounds, so there is at least one complete save on disk before the
        // kill.
        const int wanted = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < wanted; ++i) {
            int32_t round = 0;
            // The parent has closed its own writing end, so a child that has died gives an end of
            // file here instead of an endless wait.
            ASSERT_EQ(::read(fds[0], &round, sizeof round), static_cast<ssize_t>(sizeof round)) << "child died";
        }
        // Up to 3 ms after the last message. The loop spins because a sleep could overrun so short
        // a time and blur the spread of the kills.
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 3000);
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that it cannot still be writing when the file
        // is opened below.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(fds[0]);
        // A child that ended by itself with one of its exit codes must not pass as killed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        eng::Log log;
        auto st = eng::Store::open(path, log);
        ASSERT_NE(st, nullptr);
        // The file has to open normally; a save that the store had to recover does not count as
        // whole.
        ASSERT_FALSE(st->recovery().happened());
        // The level was written as 40 + round. A missing key gives -1 - 40 = -41 and fails the
        // next check.
        const int32_t round = st->getInt("playdengji", -1) - 40;
        ASSERT_GE(round, 1) << "a cleared save, attempt " << attempt;
        // The coin key is in every old save and is dropped by the reincarnation, so it decides
        // which complete form to expect. A mixture fails either one.
        if (st->hasInt("jin")) {
            EXPECT_TRUE(isOldSave(*st, round)) << "attempt " << attempt;
        } else {
            EXPECT_TRUE(isNewSave(*st, round)) << "attempt " << attempt;
        }
        // Stops at the first failure, since the later attempts would only add noise to the report.
        if (::testing::Test::HasFailure()) break;
        // The next child starts from a fresh file.
        st.reset();
        // The store has been closed just above, so nothing holds the file any more when its
        // directory goes.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
