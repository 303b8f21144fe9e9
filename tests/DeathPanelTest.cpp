// Death and the death panel: a dead craft sees only the panel; the restart
// and the revive save the enemy level and the hit points the new scene
// starts with, and reload it; a save holding a dead craft opens on the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "scene/RunRecap.h"
#include "tests/CombatFixture.h"
#include "platform/ui/Ui.h"
#include "platform/store/StorePart.h"

using combat_test::CombatField;

namespace {

class DeathPanelTest : public CombatField {
protected:
    // Enough re-creations that no gate holds the enemy level down after a reload.
    void presets(eng::Store& s) override { s.setInt("zhuanshengcishu", 5); }
    void kill() {
        player->playHp = -1;
        frames(5);  // dead at the next frame, the panel within 0.06 s
        ASSERT_TRUE(player->isdie);
        ASSERT_TRUE(e.find("sile"));
    }
    // The live objects again, after a reload.
    void refetch() {
        zb = ZidanButton::zidanbuttondanli();
        player = Player::player();
        spawner = ShuaXin::shuaxindanli();
        ASSERT_NE(zb, nullptr);
        ASSERT_NE(player, nullptr);
        craft = &player->gameObject();
    }
    eng::GameObject* press(const char* name) {
        eng::UiEvents ui(e);
        eng::GameObject* o = e.find(name);
        return o ? ui.clickAt(*o) : nullptr;
    }
    // The press on NAME went to the death panel (its shade or its window).
    bool takenByPanel(const char* name) {
        eng::GameObject* panel = e.find("sile");
        for (eng::GameObject* t = press(name); t; t = t->parent())
            if (t == panel) return true;
        return false;
    }
};

class DeadSaveTest : public DeathPanelTest {
protected:
    void presets(eng::Store& s) override { s.setInt("playhp", -40); }

};

}  // namespace

TEST_F(DeathPanelTest, TheShadeTakesEveryPressButItsTwoButtons) {
    press("KaiShiBUT");
    kill();
    for (const char* name : {"wuqixuanz", "gezhongshengji", "zidan02", "tiaozhanboss1", "yaogan"})
        EXPECT_TRUE(takenByPanel(name)) << name;
    EXPECT_EQ(zb->anniu, 3) << "the weapon menu stays shut";
    EXPECT_EQ(press("fuhuo1bt"), e.find("fuhuo1bt")) << "placed and reachable for its video";
    EXPECT_EQ(press("silebut1"), e.find("silebut1"));
}

TEST_F(DeathPanelTest, RestartKeepsTheDeathKeepLevelsOrOneLessAndStartsWithOneHitPoint) {
    const struct {
        int32_t level, keepPoints, saved;
    } cases[] = {{800, 3, 300}, {250, 3, 249}, {1, 0, 0}, {300, 3, 299}};
    for (const auto& c : cases) {
        refetch();
        setLevel(c.level);
        zb->jinengsiwangbaoliudianshu = c.keepPoints;
        zb->jinengsiwangbaoliu = c.keepPoints * 100;
        zb->silebut1();
        EXPECT_FALSE(player->isdie);
        EXPECT_EQ(player->playHp, 99999999) << "cannot die again before the reload";
        EXPECT_FALSE(zb->isguaiwuzidongshengji);
        EXPECT_EQ(eng::storeOf(e).getInt("direndengji", -7), c.saved) << c.level;
        EXPECT_EQ(eng::storeOf(e).getInt("playhp", -7), 1);
        eng::Ref<Player> old(player);
        e.runFrame(0);
        EXPECT_FALSE(old) << "the scene was reloaded";
        refetch();
        frames(7);
        EXPECT_EQ(player->playHp, 1);
        EXPECT_FALSE(e.find("sile"));
        EXPECT_EQ(zb->direndengji, c.saved == 0 ? 1 : c.saved) << "the first tick lifts 0 to 1";
        EXPECT_TRUE(zb->isguaiwuzidongshengji) << "the automatic rise is on again";
    }
}

TEST_F(DeathPanelTest, ReviveLosesOneLevelAndStartsAtFullHitPoints) {
    const struct {
        int32_t level, saved, shown;
    } cases[] = {{1, 0, 1}, {250, 249, 249}};
    for (const auto& c : cases) {
        refetch();
        setLevel(c.level);
        zb->jinengsiwangbaoliu = 300;  // not consulted
        player->playZongHp = 777;
        eng::storeOf(e).setInt("playzonghp", 777);
        kill();
        zb->Fuhuobut();
        EXPECT_FALSE(player->isdie);
        EXPECT_FALSE(e.find("sile"));
        EXPECT_EQ(eng::storeOf(e).getInt("direndengji", -7), c.saved);
        EXPECT_EQ(eng::storeOf(e).getInt("playhp", -7), 777);
        e.runFrame(0);
        refetch();
        frames(7);
        EXPECT_EQ(player->playHp, 777);
        EXPECT_EQ(zb->direndengji, c.shown);
    }
}

// The old craft lives until the end of the frame of the press: an enemy
// touching it then, or a heal, must not save over the button's hit points.
TEST_F(DeathPanelTest, TouchesAndHealsInTheLastFrameDoNotOverwriteTheRestartsHitPoints) {
    press("KaiShiBUT");
    setLevel(5);
    craft->transform().setPosition({0, 0, 0});
    for (int i = 0; i < 4; ++i) enemy({0, 30, 0});
    kill();
    zb->silebut1();
    player->playxixue();
    for (int i = 0; i < 3; ++i) player->playKouxue();
    e.runFrame(0.1f);  // five physics steps of the old scene, touching all the while
    refetch();
    EXPECT_EQ(eng::storeOf(e).getInt("playhp", -7), 1);
    frames(2);
    EXPECT_EQ(player->playHp, 1);
}

TEST_F(DeadSaveTest, ASaveWithADeadCraftOpensOnTheDeathPanelAndRestartsFromIt) {
    frames(6);
    EXPECT_TRUE(player->isdie);
    ASSERT_TRUE(e.find("sile"));
    EXPECT_TRUE(takenByPanel("KaiShiBUT")) << "no starting a dead run";
    EXPECT_EQ(press("silebut1"), e.find("silebut1"));
    e.runFrame(0);
    refetch();
    frames(10);
    EXPECT_FALSE(player->isdie);
    EXPECT_FALSE(e.find("sile"));
    EXPECT_EQ(player->playHp, 1);
    EXPECT_EQ(press("KaiShiBUT"), e.find("KaiShiBUT"));
    EXPECT_TRUE(spawner->isBoss);
}

// The panel's middle: the run's length, what it won and one hint, fixed at
// the death. The hint is the cheapest coin upgrade the coins pay for, else a
// free skill point, else what opens next, else how far the coins fall short.
TEST_F(DeathPanelTest, ItsMiddleTellsTheRunAndOneHint) {
    press("KaiShiBUT");
    frames(120);
    zb->benjushadi = 12;
    zb->benjujinbi = 345;
    kill();
    frames(1);
    auto said = [&](const char* name) { return e.find(name)->getComponent<eng::Label>()->text; };
    EXPECT_EQ(said("sile_shijian"), "坚持了2秒");
    EXPECT_EQ(said("sile_shadi"), "杀敌 +12");
    EXPECT_EQ(said("sile_jinbi"), "金币 +345");
    zb->benjushadi = 99;
    frames(30);
    EXPECT_EQ(said("sile_shadi"), "杀敌 +12") << "fixed while the panel stays";

    const struct {
        int32_t coins, points, kills;
        bool recreationLocked;
        const char* hint;
    } cases[] = {
        {100, 3, 0, true, "提示：攻击只要4金币，快去升级吧！"},
        {1, 3, 0, true, "提示：还有3个技能点，去技能加点吧！"},
        {1, 0, 3, true, "提示：再杀敌7个就能开商店！"},
        {1, 0, 50, true, "提示：打败10级怪物就能再造！"},
        {1, 0, 50, false, "提示：攻击还差3金币就能升级！"},
    };
    for (const auto& c : cases) {
        zb->jinbishu = c.coins;
        zb->zongJinengdian = c.points;
        zb->yiyongJinengdian = 0;
        zb->shadishu = c.kills;
        zb->zidanshanghaihuafei = 4;
        zb->direndengji = 5;
        zb->zhuanshengsuo->setActive(c.recreationLocked);
        EXPECT_EQ(scene::RunRecap::hint(*zb), c.hint);
    }

    const std::pair<double, const char*> lengths[] = {
        {0, "坚持了0秒"},       {59.9, "坚持了59秒"},         {125, "坚持了2分05秒"},
        {3725, "坚持了1小时02分"}, {std::nan(""), "坚持了0秒"}, {-4, "坚持了0秒"}};
    for (const auto& [s, text] : lengths) EXPECT_EQ(scene::RunRecap::lasted(s), text) << s;
}
