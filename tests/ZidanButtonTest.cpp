// The game manager in the real game scene: start-up and saving, the fixed
// step, the frame and its tick, the labels, the coin upgrades, kill rewards,
// weapons and the visibility rules.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/draw/Drawables.h"
#include "JiaoBen/Boss1.h"
#include "JiaoBen/FaSheQi.h"
#include "scene/GameScene.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"
#include "JiaoBen/XinXi.h"
#include "JiaoBen/ZidanButton.h"
#include "tests/GameFixture.h"
#include "tests/ToastsOnScreen.h"

namespace {

// Drives the game manager inside the loaded scene. A test sets fields on zb, sx or fs or presses
// scene objects, runs frames, and then reads back fields, labels, toasts and the store. Frames
// matter: some work happens in every frame, some in the fixed step of 0.02 s, and much of it in a
// tick of 0.1 s, so a value that was just set may show up in a label or a lock one tick later. The
// three pointers belong to the scene loaded last, and load() renews them.
class ManagerTest : public game_test::GameFixture {
protected:
    // Every test of this class starts with the scene already loaded. A test that needs another
    // start changes the store and calls load() once more, which builds a new manager from what is
    // stored.
    void SetUp() override {
        GameFixture::SetUp();
        load();
    }

    // Hides the base class's load() on purpose of use: a reload in the middle of a test also has
    // to renew sx and fs, or they would go on pointing into the scene before. A fatal failure in
    // the base load ends this method early, so the singletons are not asked for in a half-loaded
    // scene.
    void load() {
        ASSERT_NO_FATAL_FAILURE(GameFixture::load());
        sx = ShuaXin::shuaxindanli();
        fs = FaSheQi::fasheqidanli();
        ASSERT_NE(sx, nullptr);
        ASSERT_NE(fs, nullptr);
    }

    // One frame long enough for exactly one of the manager's 0.1-second ticks.
    void tick() { e.runFrame(kTickFrame); }
    // A little more than 0.1 s, so the tick falls due within this single frame. Game time moves on
    // as well, by five or six fixed steps of 0.02 s, so a countdown set just before tick() is
    // about 0.1 s lower when the test reads it.
    static constexpr float kTickFrame = 0.11f;

    // A player's press at the centre of a shown object; what took it.
    std::string press(const char* name, const char* under = nullptr) {
        // A name that several menus share is looked up among the menu's own children.
        eng::GameObject* o = under ? e.findIncludingHidden(under)->child(name) : nullptr;
        // Reached without a menu name, and also when the menu has no child of that name. The menu
        // itself has to exist, since its lookup above is dereferenced without a test.
        if (!o) o = e.findIncludingHidden(name);
        // Kept apart from "(nothing)" below: here the scene has no such object, there the object
        // exists but no object took the click.
        if (!o) return "(missing)";
        // The click goes to the place of the object, not to the object itself, so whatever lies on
        // top takes it. With the raise button locked, press("dianjishengji") returns
        // "guaiwudengjisuo". Comparing the result with the pressed name therefore also proves that
        // nothing covers the button.
        eng::GameObject* hit = events.clickAt(*o);
        return hit ? hit->name() : "(nothing)";
    }

    // Asks for the object and its parents to be active, so an object inside a closed menu counts
    // as not shown even when its own flag is on. Tests that want the flag alone use activeSelf().
    // An unset reference also counts as not shown, so EXPECT_FALSE(shown(...)) cannot tell it from
    // a hidden object; EverySceneReferenceIsSetAndNamedAfterItsField covers that case.
    bool shown(const eng::ObjectRef& o) const { return o && o->activeInHierarchy(); }
    bool shown(const char* name) const {
        eng::GameObject* o = e.findIncludingHidden(name);
        return o && o->activeInHierarchy();
    }
    // An unset label gives a text no label is expected to hold, so a comparison fails with a
    // readable message instead of dereferencing an empty reference.
    std::string text(const eng::Ref<eng::Label>& l) const { return l ? l->text : "<unset>"; }

    // The texts on screen at this moment. A toast leaves after about two seconds of game time, so
    // a check has to come before that much time has been run, and one from an earlier step of the
    // same test may still be in the list.
    std::vector<std::string> toasts() const {
        return toastsOnScreen(e);
    }
    // Compares the whole text, not a part of it, so numbers within a toast have to match too.
    bool toasted(const std::string& t) const {
        for (const std::string& s : toasts())
            if (s == t) return true;
        return false;
    }

    // Made once for the test and kept across reloads, since it is built on the engine and not on a
    // scene object.
    eng::UiEvents events{e};
    ShuaXin* sx = nullptr;
    FaSheQi* fs = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- start-up and saving

// A new save: the screen shows the starting numbers, and they are the ones
// the game plays with.
TEST_F(ManagerTest, ANewSavePlaysWithTheNumbersItShows) {
    // One frame is about 0.017 s, far below the two seconds of the periodic save, so the labels
    // show what a manager has right after its start on an empty store.
    frames(1);
    EXPECT_EQ(text(zb->jinbixianshitext), "100");
    EXPECT_EQ(text(zb->lvbaoshitextext), "5000");
    EXPECT_EQ(text(zb->shadixianshitext), "0");
    EXPECT_EQ(text(zb->direndengjiText), "1");
    EXPECT_EQ(text(zb->playdengjiTEXT), "0");
    EXPECT_EQ(text(zb->shanghaihuafeitext), "花费:4");
    EXPECT_EQ(text(zb->shuaxinsudutext), "速度:0.2");
    EXPECT_EQ(text(zb->shuaxinhuafeitext), "花费:500");
    EXPECT_EQ(text(zb->fashesudutext), "速度:0.5");
    EXPECT_EQ(text(zb->zidanhuafeitext), "花费:10");
    EXPECT_EQ(text(zb->zidongtext), "自动升级:开");
    EXPECT_EQ(text(zb->guaiwuzidongshengjitext), "自动升:开");
    EXPECT_EQ(text(zb->zhuanshengtishitext), "需要打败10级怪物");
    EXPECT_TRUE(shown(zb->KaiShiBUT));
    EXPECT_FALSE(shown(zb->goumai));
    EXPECT_FALSE(shown(zb->wuqixuanzbt));
    EXPECT_FALSE(shown(zb->gezhongshengjibt));

    // Waiting for the start button: no enemy comes and nothing trickles in.
    EXPECT_EQ(press("zidongbt"), "zidongbt");  // from here on only presses buy
    // Two seconds of game time, enough for one gem batch and for enemies if either ran before the
    // start button. The same 120 frames after the button below do bring enemies, which is what
    // gives this wait its meaning.
    frames(120);
    EXPECT_EQ(e.countWithTag("diren"), 0);
    EXPECT_EQ(text(zb->lvbaoshitextext), "5000");
    EXPECT_EQ(text(zb->gongjilitext), "伤害:2.00");

    // The shown prices are paid: 4 for damage, 10 for fire rate, and 500 for
    // spawn speed is more than is left.
    press("zidan02");
    // The order of the three presses matters: damage and fire rate are affordable from 100 coins,
    // and the last press has to meet the lack of coins for its toast to appear.
    press("bt03");
    press("bt01");
    frames(1);
    // 100 - 4 - 10 = 86, and 86 is less than 500, so the third press took nothing.
    EXPECT_EQ(text(zb->jinbixianshitext), "86");
    EXPECT_TRUE(toasted("提示：金币不够了"));
    // With normal rounds: every enhancement is on offer, and 5000 gems buy one.
    press("gezhongshengji");
    // Seven frames are about 0.117 s, just over one tick. The press only notes which menu is
    // wanted; the tick opens it, and before that its buttons cannot be hit.
    frames(7);
    // The menu is named because the lookup should stay among its own children. The price of 5000
    // equals the gems of a new save, so this also shows that an exact amount is enough and leaves
    // 0.
    EXPECT_EQ(press("qianghuabt01", "gezhongshengjibt"), "qianghuabt01");
    EXPECT_TRUE(toasted("普通武器得到强化！"));
    frames(7);
    EXPECT_EQ(text(zb->lvbaoshitextext), "0");
    EXPECT_TRUE(shown(zb->qianghua01));

    // "wuqifanhui" exists in both weapon menus, so the menu has to be given. Without it the search
    // could return the button of the closed menu.
    press("wuqifanhui", "gezhongshengjibt");
    // Again one tick: the menu has to be gone before the start button is pressed, as it is hidden
    // by the tick and not by the press.
    frames(7);
    EXPECT_EQ(press("KaiShiBUT"), "KaiShiBUT");
    EXPECT_FALSE(shown(zb->KaiShiBUT));
    frames(120);
    EXPECT_GT(e.countWithTag("diren"), 0);
}

// Each row pairs a field with the name its object must have, so a reference wired to the wrong
// object fails as well as an empty one. Two swapped references would pass a mere test for being
// set. A new scene reference of these types needs its own row here.
TEST_F(ManagerTest, EverySceneReferenceIsSetAndNamedAfterItsField) {
    const std::pair<eng::ObjectRef ZidanButton::*, const char*> named[] = {
        {&ZidanButton::KaiShiBUT, "KaiShiBUT"},
        {&ZidanButton::goumai, "goumai"},
        {&ZidanButton::lixianchuangkou, "lixianchuangkou"},
        {&ZidanButton::lixianshibai, "lixianshibai"},
        {&ZidanButton::jinengmianbanwuti, "jinengmianbanwuti"},
        {&ZidanButton::zhenshang1000mianban, "zhenshang1000mianban"},
        {&ZidanButton::wuqixuanzbt, "wuqixuanzbt"},
        {&ZidanButton::gezhongshengjibt, "gezhongshengjibt"},
        {&ZidanButton::bt01, "bt01"},
        {&ZidanButton::b01, "b01"},
        {&ZidanButton::bt03, "bt03"},
        {&ZidanButton::b03, "b03"},
        {&ZidanButton::mai1_bt, "mai1_bt"},
        {&ZidanButton::mailiaojibt, "mailiaojibt"},
        {&ZidanButton::shangdiansuo, "shangdiansuo"},
        {&ZidanButton::zhuanshengsuo, "zhuanshengsuo"},
        {&ZidanButton::zhuanshengsuo1, "zhuanshengsuo1"},
        {&ZidanButton::zhuanshengbut, "zhuanshengbut"},
        {&ZidanButton::guaiwudengjisuo, "guaiwudengjisuo"},
        {&ZidanButton::jiguangsuo, "jiguangsuo"},
        {&ZidanButton::ziyansuo, "ziyansuo"},
        {&ZidanButton::baoliesuo, "baoliesuo"},
        {&ZidanButton::xuanfengsuo, "xuanfengsuo"},
        {&ZidanButton::shandiansuo, "shandiansuo"},
        {&ZidanButton::shuangbeisuo, "shuangbeisuo"},
        {&ZidanButton::shuangbeijiangesuo, "shuangbeijiangesuo"},
        {&ZidanButton::zichizuozhesuo, "zichizuozhesuo"},
        {&ZidanButton::mofazhensuo, "mofazhensuo"},
        {&ZidanButton::qianghuabt01, "qianghuabt01"},
        {&ZidanButton::qianghuabt001, "qianghuabt001"},
        {&ZidanButton::qianghuabt002, "qianghuabt002"},
        {&ZidanButton::ziyanqianghua01bt, "ziyanqianghua01bt"},
        {&ZidanButton::ziyanqianghua02bt, "ziyanqianghua02bt"},
        {&ZidanButton::ziyanqianghua03bt, "ziyanqianghua03bt"},
        {&ZidanButton::jiguangqianghuabt01, "jiguangqianghuabt01"},
        {&ZidanButton::jiguangqianghuabt02, "jiguangqianghuabt02"},
        {&ZidanButton::baolieqianghuabt01, "baolieqianghuabt01"},
        {&ZidanButton::baolieqianghuabt02, "baolieqianghuabt02"},
        {&ZidanButton::baolieqianghuabt03, "baolieqianghuabt03"},
        {&ZidanButton::xuanfengqianghuabt01, "xuanfengqianghuabt01"},
        {&ZidanButton::xuanfengqianghuabt02, "xuanfengqianghuabt02"},
        {&ZidanButton::xuanfengqianghuabt03, "xuanfengqianghuabt03"},
        {&ZidanButton::shandianqianghuabt01, "shandianqianghuabt01"},
        {&ZidanButton::shandianqianghuabt02, "shandianqianghuabt02"},
        {&ZidanButton::shandianqianghuabt03, "shandianqianghuabt03"},
        {&ZidanButton::qianghua01, "qianghua01"},
        {&ZidanButton::qianghua0001, "qianghua0001"},
        {&ZidanButton::qianghua0002, "qianghua0002"},
        {&ZidanButton::ziyanqianghua01, "ziyanqianghua01"},
        {&ZidanButton::ziyanqianghua02, "ziyanqianghua02"},
        {&ZidanButton::ziyanqianghua03, "ziyanqianghua03"},
        {&ZidanButton::jiguangwuqiwuti, "jiguangwuqiwuti"},
        {&ZidanButton::jiguangqianghua01, "jiguangqianghua01"},
        {&ZidanButton::liziqianghua01, "liziqianghua01"},
        {&ZidanButton::shandianwuti, "shandianwuti"},
        {&ZidanButton::shandianqianghuawuti01, "shandianqianghuawuti01"},
        {&ZidanButton::shandianqianghuawuti02, "shandianqianghuawuti02"},
        {&ZidanButton::shandianqianghuawuti03, "shandianqianghuawuti03"},
        {&ZidanButton::zuopao1, "zuopao1"},
        {&ZidanButton::zuopao2, "zuopao2"},
        {&ZidanButton::zuopao3, "zuopao3"},
        {&ZidanButton::youpao1, "youpao1"},
        {&ZidanButton::youpao2, "youpao2"},
        {&ZidanButton::youpao3, "youpao3"},
        {&ZidanButton::liaoji1, "liaoji1"},
        {&ZidanButton::liaoji2, "liaoji2"},
        {&ZidanButton::mofazhen, "mofazhen"},
        {&ZidanButton::mofazhenlingqubt, "mofazhenlingqubt"},
        {&ZidanButton::paokou, "paokou"},
        {&ZidanButton::zidongbut, "zidongbt"},  // the automatic-buying switch, named after its handler
        {&ZidanButton::qianghualiaojibt, "qianghualiaojibt"},
    };
    for (const auto& [f, name] : named) {
        // Fatal, because the next line dereferences the reference. The row's name goes with the
        // message, as the field itself cannot be printed.
        ASSERT_TRUE(zb->*f) << name;
        EXPECT_EQ((zb->*f)->name(), name);
    }
    // These fields hold components, so the name compared is that of the object the component sits
    // on.
    const std::pair<eng::Ref<eng::Label> ZidanButton::*, const char*> labels[] = {
        {&ZidanButton::gongjilitext, "gongjilitext"},
        {&ZidanButton::shanghaihuafeitext, "shanghaihuafeitext"},
        {&ZidanButton::shuaxinsudutext, "shuaxinsudutext"},
        {&ZidanButton::shuaxinhuafeitext, "shuaxinhuafeitext"},
        {&ZidanButton::zidanhuafeitext, "zidanhuafeitext"},
        {&ZidanButton::fashesudutext, "fashesudutext"},
        {&ZidanButton::jinbixianshitext, "jinbixianshitext"},
        {&ZidanButton::shadixianshitext, "shadixianshitext"},
        {&ZidanButton::lvbaoshitextext, "lvbaoshitextext"},
        {&ZidanButton::direndengjiText, "direndengjiText"},
        {&ZidanButton::zhuanshengtishitext, "zhuanshengtishitext"},
        {&ZidanButton::zhuanshengtishitext1, "zhuanshengtishitext1"},
        {&ZidanButton::xuyaojinbitext, "xuyaojinbitext"},
        {&ZidanButton::xuyaobaoshitext, "xuyaobaoshitext"},
        {&ZidanButton::zhuanshengxianshitext, "zhuanshengxianshitext"},
        {&ZidanButton::zhuanshengxianshitext1, "zhuanshengxianshitext1"},
        {&ZidanButton::dengjisuotext, "dengjisuotext"},
        {&ZidanButton::zidongtext, "zidongtext"},
        {&ZidanButton::guaiwuzidongshengjitext, "guaiwuzidongshengjitext"},
        {&ZidanButton::shuangbeixianshi, "shuangbeixianshi"},
        {&ZidanButton::ziyuanbeishuxianshi, "ziyuanbeishuxianshi"},
        {&ZidanButton::playdengjiTEXT, "playdengjiTEXT"},
        {&ZidanButton::xianyoujinengdianTEXT, "xianyoujinengdianTEXT"},
        {&ZidanButton::jinengjinbidianshuText, "jinengjinbidianshuText"},
        {&ZidanButton::jinengshaguaidianshuText, "jinengshaguaidianshuText"},
        {&ZidanButton::jinengbaoshidianshuText, "jinengbaoshidianshuText"},
        {&ZidanButton::jinengxixuedianshuText, "jinengxixuedianshuText"},
        {&ZidanButton::jinengzhuanshengbaoliudianshuText, "jinengzhuanshengbaoliudianshuText"},
        {&ZidanButton::jinengsiwangbaoliudianshuText, "jinengsiwangbaoliudianshuText"},
        {&ZidanButton::jinengjingyandianshuText, "jinengjingyandianshuText"},
        {&ZidanButton::jinenggongjidianshuText, "jinenggongjidianshuText"},
        {&ZidanButton::yiyongjinengdianshuText, "yiyongjinengdianshuText"},
        {&ZidanButton::liaojishanghaiText, "liaojishanghaiText"},
        {&ZidanButton::zhenshangText, "zhenshangText"},
        {&ZidanButton::meimiaobaoshitext, "meimiaobaoshitext"},
        {&ZidanButton::zhichizuozheshijiantext, "zhichizuozheshijiantext"},
        {&ZidanButton::shuangbeijiangesuotext, "shuangbeijiangesuotext"},
    };
    for (const auto& [f, name] : labels) {
        ASSERT_TRUE(zb->*f) << name;
        EXPECT_EQ((zb->*f)->gameObject().name(), name);
    }
    const std::pair<eng::Ref<eng::Button> ZidanButton::*, const char*> buttons[] = {
        {&ZidanButton::loadRewardVideoVerticalButton, "loadRewardVideoVerticalButton"},
        {&ZidanButton::shuangbeiziyuanbut, "shuangbeiziyuanbut"},
        {&ZidanButton::wubei, "wubei"},
        {&ZidanButton::fuhuo1bt, "fuhuo1bt"},
        {&ZidanButton::chongzhijinengbt, "chongzhijinengbt"},
        {&ZidanButton::chongzhi1000bt, "chongzhi1000bt"},
        {&ZidanButton::chongzhi2000bt, "chongzhi2000bt"},
    };
    for (const auto& [f, name] : buttons) {
        ASSERT_TRUE(zb->*f) << name;
        EXPECT_EQ((zb->*f)->gameObject().name(), name);
    }
    ASSERT_TRUE(zb->jingyantiao);
    EXPECT_EQ(zb->jingyantiao->gameObject().name(), "jingyantiao");
}

TEST_F(ManagerTest, StartButtonSwitchesSpawningOnAndStartsTheGemTrickle) {
    zb->iszidongshengji = false;
    frames(61);  // waiting: no trickle
    EXPECT_EQ(zb->zongzaixianbaoshi, 0);
    EXPECT_EQ(zb->lvbaoshi, 5000);
    zb->kaishiBUT();
    // Despite its name, this flag is what lets enemies come; the start button turns it on.
    EXPECT_TRUE(sx->isBoss);
    EXPECT_FALSE(shown(zb->KaiShiBUT));
    // 61 frames are just over one second, which holds one gem batch. The multiplier is 1 at this
    // point, so the total becomes 1.
    frames(61);
    EXPECT_EQ(zb->zongzaixianbaoshi, 1);
    EXPECT_EQ(text(zb->meimiaobaoshitext), "本次累计获得：1");
    // Each batch is the resource multiplier.
    zb->time4 = 700;
    // 700 s left falls into the band between 600 and 1200, so the multiplier is 3 and the next
    // batch lifts the total from 1 to 1 + 3 = 4.
    frames(61);
    EXPECT_EQ(zb->ziyuanbeishu, 3);
    EXPECT_EQ(zb->zongzaixianbaoshi, 4);
    EXPECT_EQ(text(zb->meimiaobaoshitext), "本次累计获得：4");
}

// The values differ from those of a new save and mostly from one another, so a key that is not
// loaded, or is loaded into another field, shows up.
TEST_F(ManagerTest, TwoSecondSaveSurvivesAReload) {
    zb->jinbishu = 1234;
    zb->lvbaoshi = 777;
    zb->shadishu = 55;
    zb->direndengji = 17;
    zb->zhuanshengcishu = 3;
    zb->zhuanshengcishu1 = 1;
    zb->gongjidengji = 1.4f;
    zb->yiyongJinengdian = 2;
    zb->zidanshanghaiZhuanhuan = 3.5f;
    zb->zidanshanghaihuafei = 99;
    zb->time4 = 500;
    // With automatic buying on, the first tick would spend the 1234 coins and change the prices
    // and intervals set here before the save could take them.
    zb->iszidongshengji = false;
    sx->shuadijiange = 0.15f;
    sx->shuadihuafei = 900;
    fs->fashejiange = 0.3f;
    fs->zisuhuafei = 44;

    // Not yet two seconds: nothing of this is in the store.
    frames(60);
    // The default of -1 stands for an absent key, since the coins are never below 0 after a frame.
    EXPECT_EQ(eng::storeOf(e).getInt("jin", -1), -1);
    // 60 + 70 = 130 frames are about 2.17 s: past the first save at two seconds and far from a
    // second one at four.
    frames(70);
    eng::Store& st = eng::storeOf(e);
    EXPECT_EQ(st.getInt("jin", -1), 1234);
    EXPECT_EQ(st.getInt("shuadihuafei", -1), 900);
    EXPECT_EQ(st.getInt("zisuhuafei", -1), 44);
    EXPECT_TRUE(st.hasInt("playxixue"));
    EXPECT_TRUE(st.hasInt("playzonghp"));

    // Builds a new manager from the store, so from here on the fields can only have come from what
    // was saved.
    load();
    EXPECT_EQ(zb->jinbishu, 1234);
    EXPECT_EQ(zb->lvbaoshi, 777);
    EXPECT_EQ(zb->shadishu, 55);
    EXPECT_EQ(zb->direndengji, 17);
    EXPECT_EQ(zb->zhuanshengcishu, 3);
    EXPECT_EQ(zb->zhuanshengcishu1, 1);
    EXPECT_FLOAT_EQ(zb->gongjidengji, 1.4f);
    EXPECT_EQ(zb->yiyongJinengdian, 2);
    EXPECT_FLOAT_EQ(zb->zidanshanghaiZhuanhuan, 3.5f);
    EXPECT_EQ(zb->zidanshanghaihuafei, 99);
    // 500 - 2 = 498. The clock ran on to about 497.83 before the reload, which the tolerance of
    // 0.1 would refuse, so this checks the value at the time of the save and not the last one the
    // old manager had.
    EXPECT_NEAR(zb->time4, 498.0f, 0.1f);  // the multiplier ran for the two seconds before the save
    EXPECT_FLOAT_EQ(sx->shuadijiange, 0.15f);
    EXPECT_EQ(sx->shuadihuafei, 900);
    EXPECT_FLOAT_EQ(fs->fashejiange, 0.3f);
    EXPECT_EQ(fs->zisuhuafei, 44);
    // Both automatic modes come back on with every new manager.
    EXPECT_TRUE(zb->iszidongshengji);
}

// The periodic save writes its seventeen keys, each under its own type, and
// nothing else: the weapon, the stage and the player's level are saved by
// their own handlers.
TEST_F(ManagerTest, TwoSecondSaveWritesItsSeventeenKeysUnderTheirTypes) {
    // Empties the store before the manager is loaded, so a key found later was written during this
    // test, and an absent one is truly not part of the periodic save.
    eng::storeOf(e).deleteAll();
    eng::storeOf(e).commit();
    load();
    zb->iszidongshengji = false;
    // Below zero the cooldown is over. While it runs, each frame stores its remaining time, and
    // "time6" would then break the check of foreign keys at the end.
    zb->time6 = -1;  // no supporter cooldown writing "time6"
    zb->time4 = 50;
    zb->jinbishu = 321;
    zb->lvbaoshi = 654;
    zb->shadishu = 77;
    zb->direndengji = 12;
    zb->zidanshanghaiZhuanhuan = 8.5f;
    zb->zidanshanghaihuafei = 42;
    zb->zhuanshengcishu = 4;
    zb->zhuanshengcishu1 = 1;
    zb->gongjidengji = 2.2f;
    zb->yiyongJinengdian = 3;
    sx->shuadijiange = 0.125f;
    sx->shuadihuafei = 888;
    fs->fashejiange = 0.25f;
    fs->zisuhuafei = 99;
    // Two of the saved values live in the player and not in the manager, so the save has to reach
    // through this reference.
    Player* p = zb->play.get();
    ASSERT_NE(p, nullptr);
    p->playXixue = 6;
    p->playZongHp = 180;
    // 125 frames are about 2.08 s. The multiplier clock started at 50 and stands at 48 when the
    // save comes, hence the 48.0 with a tolerance in the table below.
    frames(125);  // a little over two seconds: one save

    eng::Store& st = eng::storeOf(e);
    const std::pair<const char*, int> ints[] = {
        {"jin", 321},          {"lvbaoshi", 654},       {"shuadihuafei", 888},    {"shanghaihuafei", 42},
        {"zisuhuafei", 99},    {"direndengji", 12},     {"playxixue", 6},         {"shadishu", 77},
        {"playzonghp", 180},   {"zhuanshengcishu", 4},  {"zhuanshengcishu1", 1},  {"yiyongjinengdian", 3},
    };
    // Each key has to exist as an integer and must not exist as a float too, so that one name has
    // one type in the store. The float table below is checked the other way round.
    for (const auto& [key, value] : ints) {
        EXPECT_TRUE(st.hasInt(key)) << key;
        EXPECT_FALSE(st.hasFloat(key)) << key;
        EXPECT_EQ(st.getInt(key, -1), value) << key;
    }
    struct Float {
        const char* key;
        float value, tolerance;
    };
    // A tolerance of 0 demands the very same float back, which holds for values nothing changes
    // between setting and saving. The running clock alone gets some room.
    const Float floats[] = {
        {"shuangbeishijian", 48.0f, 0.1f},  // what was left at the save
        {"shuadijiange", 0.125f, 0},
        {"shanghai", 8.5f, 0},
        {"fashejiange", 0.25f, 0},
        {"gongjidengji", 2.2f, 0},
    };
    for (const Float& f : floats) {
        EXPECT_TRUE(st.hasFloat(f.key)) << f.key;
        EXPECT_FALSE(st.hasInt(f.key)) << f.key;
        EXPECT_NEAR(st.getFloat(f.key, -1), f.value, f.tolerance) << f.key;
    }
    // 12 integers and 5 floats. If a key is added to the periodic save, the matching table and
    // this number have to grow together.
    EXPECT_EQ(std::size(ints) + std::size(floats), 17u);

    // Keys that must stay away from the periodic save. Both types are asked for, as a wrong write
    // could use either.
    for (const char* key : {"wuqi", "zhuan", "zhuanshengguaiwu", "guankancishu", "playdengji", "playjingyan",
                            "time6", "isqianghua01", "isliaojipanduan", "jinengjinbidianshu"})
        EXPECT_FALSE(st.hasInt(key) || st.hasFloat(key)) << key;
}

TEST_F(ManagerTest, PlayerLevelKeyAbsentMeansLevelZeroAndKeysWithCurrentDefaultsLoad) {
    eng::storeOf(e).setInt("playdengji", 7);
    eng::storeOf(e).setInt("isliaojipanduan", 2);
    eng::storeOf(e).setFloat("time6", 30.5f);
    // The three values are compared straight after the load with no frame between, since the
    // cooldown loses 0.02 s with every frame.
    load();
    EXPECT_EQ(zb->playDengji, 7);
    EXPECT_EQ(zb->isLiaojipanduan, 2);
    EXPECT_FLOAT_EQ(zb->time6, 30.5f);
}

// The boss is optional: a scene without a "boss1" object leaves the
// reference empty, one that carries it gives the manager its boss.
using ManagerStartUpTest = game_test::GameFixture;
TEST_F(ManagerStartUpTest, FindsTheBossOfTheSceneByItsName) {
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_FALSE(zb->bo1);

    // The same building and wiring steps, with the boss added at the end: it is instantiated from
    // the reference the manager carries, so the manager has to exist and be wired before.
    e.registerScene("YouXijiemian_boss", [](eng::Engine& en) {
        scene::buildHud(en);
        scene::buildWorld(en);
        scene::wireHud(en);
        scene::wireWorld(en);
        en.instantiate(en.find("Canvas")->getComponent<ZidanButton>()->boss1, {0, 300, 0});
    });
    ASSERT_TRUE(e.loadSceneNow("YouXijiemian_boss"));
    eng::GameObject* boss = e.find("boss1");
    ASSERT_NE(boss, nullptr);
    // The scene was loaded through the engine and not through load(), so zb still belongs to the
    // scene before and has to be fetched again.
    zb = ZidanButton::zidanbuttondanli();
    ASSERT_TRUE(zb->bo1);
    EXPECT_EQ(zb->bo1.get(), boss->getComponent<Boss1>());
}

// ---------------------------------------------------------------- fixed step

TEST_F(ManagerTest, MultiplierBandsFollowTheRemainingTime) {
    // The multiplier is 4 above 1200 s left, 3 above 600, 2 above 1 and otherwise 1. For example
    // 1200.03 - 0.02 = 1200.01 is still in the top band, while 1200.01 - 0.02 = 1199.99 has
    // dropped to 3; likewise 1.03 leaves 1.01 and keeps 2, but 1.01 leaves 0.99 and ends the run.
    struct Case {
        float time4;  // before one fixed step of 0.02 s
        int32_t multiplier;
        bool running;
    };
    // The bands read the time left after the step.
    const Case cases[] = {
        {1200.5f, 4, true},  {1200.03f, 4, true}, {1200.01f, 3, true}, {600.5f, 3, true},
        {600.03f, 3, true},  {600.01f, 2, true},  {1.5f, 2, true},     {1.03f, 2, true},
        {1.01f, 1, false},   {1.0f, 1, false},    {-0.5f, 1, false},
    };
    ASSERT_FLOAT_EQ(e.time().fixedDeltaTime, 0.02f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time4);
        zb->time4 = c.time4;
        // Both results start at values that would be wrong for some or all rows: the flag is on
        // although the last three rows expect it off, and 0 is no multiplier at all. So the step
        // itself must have set them.
        zb->isshuangbei = true;
        zb->ziyuanbeishu = 0;
        // A frame exactly as long as the fixed step, so one step runs; the next check confirms
        // that from the clock.
        e.runFrame(e.time().fixedDeltaTime);
        // Holds for the negative start too: the clock is not stopped at 0 but goes on to -0.52.
        EXPECT_NEAR(zb->time4, c.time4 - 0.02f, 1e-4);  // one step ran
        EXPECT_EQ(zb->ziyuanbeishu, c.multiplier);
        EXPECT_EQ(zb->isshuangbei, c.running);
    }
}

TEST_F(ManagerTest, VideoIsReRequestedEveryTwentySecondsOnlyWhileTheMultiplierRuns) {
    // Drops what start-up wrote, so the text can only come from the frames below.
    e.log().clear();
    zb->time4 = 0;
    zb->isshuangbei = false;
    // 25 s is more than the 20 s of the interval, and still nothing is requested; the counter does
    // not even start while the multiplier is off.
    frames(25 * 60);
    EXPECT_FALSE(e.log().contains("申请视频"));
    EXPECT_FLOAT_EQ(zb->time5, 0);

    zb->time4 = 100;
    // 21 s passes the interval once. About 79 of the 100 s are left then, so the multiplier runs
    // the whole time and stays in the band of 2.
    frames(21 * 60);
    EXPECT_TRUE(e.log().contains("申请视频"));
    EXPECT_EQ(zb->ziyuanbeishu, 2);
}

// The grant gives 600 s on top of the time left, here 0, and starts a count of 10 s during which
// the button is covered by its lock.
TEST_F(ManagerTest, MultiplierGrantAddsTimeAndStartsTheButtonCooldown) {
    zb->shuangbeishijian();
    EXPECT_TRUE(zb->isshuangbei);
    EXPECT_FLOAT_EQ(zb->time4, 600);
    EXPECT_FLOAT_EQ(zb->time7, 10);
    // A frame of zero length refreshes what is shown without using up any of the cooldown.
    e.runFrame(0);
    EXPECT_TRUE(shown(zb->shuangbeijiangesuo));
    // 598 frames are about 9.97 s, just short of the ten; the three more below make 601 frames,
    // about 10.02 s.
    frames(10 * 60 - 2);
    EXPECT_TRUE(shown(zb->shuangbeijiangesuo));
    frames(3);
    EXPECT_FALSE(shown(zb->shuangbeijiangesuo));
}

// ---------------------------------------------------------------- the tick

TEST_F(ManagerTest, OneLevelPerTickFromExperience) {
    // A level costs 1.0 of experience and a tick takes one level at most: 2.5 becomes 1.5, then
    // 0.5, and the third tick finds too little. Each level also grants a skill point. Were all
    // levels taken in one go, the first tick would already show level 2.
    zb->playJingyan = 2.5f;
    tick();
    EXPECT_EQ(zb->playDengji, 1);
    EXPECT_FLOAT_EQ(zb->playJingyan, 1.5f);
    EXPECT_EQ(zb->zongJinengdian, 1);
    tick();
    EXPECT_EQ(zb->playDengji, 2);
    EXPECT_FLOAT_EQ(zb->playJingyan, 0.5f);
    tick();
    EXPECT_EQ(zb->playDengji, 2);
    EXPECT_TRUE(e.log().contains("等级2"));
}

TEST_F(ManagerTest, EnemyLevelCeilingFloorAndReCreationGate) {
    struct Case {
        int32_t recreations;
        int32_t level;
        int32_t after;
        const char* toast;  // nullptr: none
    };
    // The rows for 0, 1, 3 and 4 re-creations fit a ceiling of 30 x (count + 1) - 2, that is 28,
    // 58, 118 and 148. With 5 that ceiling is gone and 15000 is the limit. A level above the
    // ceiling falls straight to it, as 150 does to 148 with 4 re-creations. A level below 1 is
    // lifted to 1 without a word, and standing exactly on a limit gives no toast.
    const Case cases[] = {
        {5, 15001, 15000, "您暂时毕业了，没有再高级了"},
        {5, 15000, 15000, nullptr},
        {0, 0, 1, nullptr},
        {0, -40, 1, nullptr},
        {0, 28, 28, nullptr},
        {0, 29, 28, "再造后才能继续提升怪等级！"},
        {0, 30, 28, "再造后才能继续提升怪等级！"},
        {1, 59, 58, "再造后才能继续提升怪等级！"},
        {3, 118, 118, nullptr},
        {4, 150, 148, "再造后才能继续提升怪等级！"},
        {5, 150, 150, nullptr},
        {5, 9000, 9000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.recreations) + " / " + std::to_string(c.level));
        // A fresh scene per row, so that a toast of the row before cannot satisfy toasted() or
        // spoil the check for none.
        load();
        zb->zhuanshengcishu = c.recreations;
        zb->direndengji = c.level;
        tick();
        EXPECT_EQ(zb->direndengji, c.after);
        if (c.toast) {
            EXPECT_TRUE(toasted(c.toast));
        } else {
            EXPECT_TRUE(toasts().empty());
        }
    }
}

TEST_F(ManagerTest, KillsNeededForTheAutomaticRiseByLevelAndSupporterVideos) {
    struct Case {
        int32_t level;
        int32_t videos;
        int32_t need;
    };
    // Below level 150 the need is 20 whatever the videos. From 150 on it starts at 35, from 500 at
    // 34 and from 1000 at 33, and each supporter video takes one off: 35 - 30 = 5 at level 150.
    const Case cases[] = {
        {1, 0, 20},    {149, 0, 20},  {150, 0, 35},  {499, 0, 35}, {500, 0, 34}, {999, 0, 34},
        {1000, 0, 33}, {149, 30, 20}, {150, 30, 5},  {500, 30, 4}, {1000, 30, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " / " + std::to_string(c.videos));
        // Five re-creations lift the ceiling; otherwise a level such as 499 would be pulled back
        // to 28 by the same tick.
        zb->zhuanshengcishu = 5;
        zb->guankancishu = c.videos;
        zb->direndengji = c.level;
        // One kill short of the need: the tick works out the need but must leave the level alone.
        // The second half of the loop adds the missing kill.
        zb->siwangshengji = c.need - 1;
        tick();
        EXPECT_EQ(zb->guaiwuzidongshengji, c.need);
        EXPECT_EQ(zb->direndengji, c.level);

        zb->siwangshengji = c.need;
        tick();
        EXPECT_EQ(zb->direndengji, c.level + 1);  // one level, however many kills
        EXPECT_EQ(zb->siwangshengji, 0);
        // The request for a rise is used up within the tick, so the next tick does not raise the
        // level again without new kills.
        EXPECT_FALSE(zb->iszidongshengjidirendengjigoushu);
        EXPECT_EQ(text(zb->direndengjiText), std::to_string(c.level + 1));
    }
}

TEST_F(ManagerTest, AutomaticRiseIsHeldBackByTheReCreationCeiling) {
    // Level 28 is the ceiling without re-creations and 20 kills is the need there. The rise is
    // tried and taken back in the same tick, and the kills are spent all the same, so the count
    // starts over instead of trying again every tick.
    zb->direndengji = 28;
    zb->siwangshengji = 20;
    tick();
    EXPECT_EQ(zb->direndengji, 28);
    EXPECT_EQ(zb->siwangshengji, 0);
    EXPECT_TRUE(toasted("再造后才能继续提升怪等级！"));
}

TEST_F(ManagerTest, AutomaticRiseKeepsTheRaiseButtonLocked) {
    tick();
    EXPECT_TRUE(zb->isguaishengji);
    EXPECT_TRUE(shown(zb->guaiwudengjisuo));
    // 150 frames after the first tick are about 2.6 s of the count, shown as 2 because the
    // fraction is dropped.
    frames(150);
    EXPECT_EQ(text(zb->dengjisuotext), "2");  // whole seconds of its count
    // Makes 310 frames in all, a little over 5 s. The count has ended once and, with the automatic
    // rise still on, a tick has started it again, which is why the lock is shown while the counter
    // is below 1.
    frames(60 * 5 + 10 - 150);
    // Shown again by the ticks; its counter restarts from 0 after 5 s.
    EXPECT_TRUE(shown(zb->guaiwudengjisuo));
    EXPECT_LT(zb->time1, 1.0f);

    zb->guaiwuzidongshengjibt();
    EXPECT_TRUE(toasted("关闭自动升怪！"));
    EXPECT_EQ(text(zb->guaiwuzidongshengjitext), "自动升:关");
    // Switching the automatic rise off does not lift the lock at once: the running count has to
    // reach its 5 s first.
    frames(5 * 60 + 2);  // the count it has left, at most 5 s
    EXPECT_FALSE(shown(zb->guaiwudengjisuo));
    // About a third of a second, so several ticks, to see that none of them puts the lock back.
    frames(20);
    EXPECT_FALSE(shown(zb->guaiwudengjisuo));
    zb->guaiwuzidongshengjibt();
    EXPECT_TRUE(toasted("打开自动升怪！"));
    EXPECT_EQ(text(zb->guaiwuzidongshengjitext), "自动升:开");
}

TEST_F(ManagerTest, EffectiveDamageAndSkillValuesFollowThePointsOneTickLate) {
    // Otherwise the first tick would buy a damage step, and the base damage would no longer be the
    // 2.0 of a new save.
    zb->iszidongshengji = false;
    zb->jinenggongjidianshu = 5;
    zb->jinengjinbidianshu = 2;
    zb->jinengxixuedianshu = 3;
    zb->jinengsiwangbaoliudianshu = 4;
    // The tick takes the damage product before it turns the points into skill values. So this
    // first tick still multiplies by the old factor of 0, and the second gives 2.0 x 2.0 = 4.0.
    // Code that sets points and wants the damage has to let two ticks pass.
    tick();
    EXPECT_FLOAT_EQ(zb->jinenggongji, 2.0f);
    EXPECT_FLOAT_EQ(zb->jinengjinbi, 2.0f);
    EXPECT_EQ(zb->jinengxixue, 30);
    EXPECT_EQ(zb->jinengsiwangbaoliu, 400);
    EXPECT_FLOAT_EQ(zb->zidanshanghai, 0.0f);  // still the multiplier of the tick before
    tick();
    EXPECT_FLOAT_EQ(zb->zidanshanghai, 4.0f);
}

TEST_F(ManagerTest, FrameCapsAndClamps) {
    zb->zhuanshengshanghai = 999999999;
    zb->zhuanshengcishu = 3;
    zb->zidanshanghaihuafei = 600000000;
    zb->zidanshanghaiZhuanhuan = 2e9f;
    zb->jinbishu = 1000000000;
    zb->iszidongshengji = false;
    // These limits belong to the frame and not to the tick, so a frame of zero length is enough to
    // apply them.
    e.runFrame(0);
    // The top value is kept as it stands. One below it, as set further down, is worked out anew
    // from the re-creations instead: 3 x 30 = 90.
    EXPECT_EQ(zb->zhuanshengshanghai, 999999999);
    EXPECT_EQ(zb->zidanshanghaihuafei, 500000000);
    EXPECT_FLOAT_EQ(zb->zidanshanghaiZhuanhuan, 1e9f);
    EXPECT_EQ(zb->jinbishu, 999999999);

    zb->zhuanshengshanghai = 999999998;
    // Coins are held between 0 and 999999999, both ends being applied in the frame.
    zb->jinbishu = -5;
    e.runFrame(0);
    EXPECT_EQ(zb->zhuanshengshanghai, 90);
    EXPECT_EQ(zb->jinbishu, 0);
}

TEST_F(ManagerTest, SupporterCooldownRunsByTheFixedStepEvenWhilePaused) {
    zb->time6 = 1.0f;
    // With a time scale of 0 no game time passes, yet the cooldown goes down by 0.02, from 1.0 to
    // 0.98, once for the frame. It therefore depends on the number of frames and not on their
    // length.
    e.time().timeScale = 0;
    e.runFrame(1.0f / 60);
    EXPECT_FLOAT_EQ(zb->time6, 1.0f - e.time().fixedDeltaTime);
    // Asks for the object's own flag, since the shop that holds it is closed and shown() would say
    // no.
    EXPECT_TRUE(zb->zichizuozhesuo->activeSelf());  // in the shop
    eng::storeOf(e).commit();
    EXPECT_FLOAT_EQ(eng::storeOf(e).getFloat("time6", -1), zb->time6);
    // Less than one step: the next frame takes the cooldown below 0, and the lock has to go in
    // that same frame.
    zb->time6 = 0.001f;
    e.runFrame(1.0f / 60);
    EXPECT_FALSE(zb->zichizuozhesuo->activeSelf());
}

// ---------------------------------------------------------------- labels

TEST_F(ManagerTest, LabelFormats) {
    // The fraction is cut off and not rounded: after the tick's steps about 599.8 s are left, and
    // the label says 599, not 600.
    zb->time4 = 599.9f;
    zb->time6 = 12.25f;
    zb->isQiangHualiaoji = 2;
    zb->zhuanshengcishu = 12;
    zb->zhuanshengcishu1 = 2;
    zb->zhenshangcishu1000 = 1;
    zb->zhuanshengzhenshang = 5;
    zb->zhenshang2000 = 7;
    zb->zhuanshengguaiwu = 120;
    // Keeps the tick from buying, so the intervals and prices set here are the ones the labels
    // show.
    zb->iszidongshengji = false;
    zb->direndengji = 500;
    fs->fashejiange = 0.125f;
    sx->shuadijiange = 0.19f;
    sx->shuadihuafei = 576;
    tick();
    EXPECT_EQ(text(zb->shuangbeixianshi), "599秒");
    EXPECT_EQ(text(zb->zhichizuozheshijiantext), "12.2秒");  // 12.25 less one fixed step
    EXPECT_EQ(text(zb->liaojishanghaiText), "攻击力：50万");
    EXPECT_EQ(text(zb->xuyaobaoshitext), "需要宝石:1000");
    // Tied to the 12 re-creations: one more than their number. The gem price above it stays at
    // 1000 for 12 and, further down, for 9.
    EXPECT_EQ(text(zb->xuyaojinbitext), "需要金币:13");
    EXPECT_EQ(text(zb->zhuanshengtishitext), "需要打败120级怪物");
    // Twice the rebirths plus 2: 2 x 2 + 2 = 6. ReCreationAndRebirthLocks opens the rebirth at the
    // same number.
    EXPECT_EQ(text(zb->zhuanshengtishitext1), "需要再造6");
    // 3000 + 360 + 5 + 7 = 3372. The 360 is 30 for each of the 12 re-creations, as the 90 for 3 of
    // them in FrameCapsAndClamps.
    EXPECT_EQ(text(zb->zhenshangText), std::to_string(3 * 1000 + 360 + 5 + 7));
    // 0.125 is exact as a float and lies right between two texts; this label gives 0.12. The
    // cooldown label below rounds such a tie the other way, so the two formats cannot be
    // exchanged.
    EXPECT_EQ(text(zb->fashesudutext), "速度:0.12");
    EXPECT_EQ(text(zb->zidanhuafeitext), "花费:10");
    EXPECT_EQ(text(zb->shuaxinsudutext), "速度:0.19");
    EXPECT_EQ(text(zb->shuaxinhuafeitext), "花费:576");
    EXPECT_EQ(text(zb->direndengjiText), "500");
    EXPECT_EQ(text(zb->zhuanshengxianshitext), "12");

    // The cooldown as it runs out, rounded half away from zero.
    zb->shuangbeishijian();
    // One frame of 12.25 s takes the cooldown of 10 s to exactly -2.25, a tie without any rounding
    // error in it.
    e.runFrame(10.0f + 2.25f);
    EXPECT_EQ(text(zb->shuangbeijiangesuotext), "-2.3");

    // A clock just below 0 must read 0 and not show a minus sign.
    zb->time4 = -0.01f;
    zb->zhuanshengguaiwu = 180;  // above 150 the goal keeps its last text
    zb->zidanshanghai = 2;
    zb->zhuanshengcishu = 9;
    tick();
    EXPECT_EQ(text(zb->shuangbeixianshi), "0秒");
    EXPECT_EQ(text(zb->zhuanshengtishitext), "需要打败120级怪物");
    EXPECT_EQ(text(zb->xuyaobaoshitext), "需要宝石:1000");
    // Set again because the tick above worked the damage out anew. The text is then refreshed by a
    // direct call, as another tick would replace the 2 once more.
    zb->zidanshanghai = 2;
    zb->wenbenXS();
    EXPECT_EQ(text(zb->gongjilitext), "伤害:2.00");

    // Exactly 150 still writes the goal, so the text stops changing above that level and not at
    // it.
    zb->zhuanshengguaiwu = 150;
    tick();
    EXPECT_EQ(text(zb->zhuanshengtishitext), "需要打败150级怪物");
}

TEST_F(ManagerTest, ZhuanIsReadBackFromTheStoreEveryFrame) {
    // A value set only in the field lasts until the next frame, which replaces it with the stored
    // one, 0 for an absent key. Whoever changes the stage has to write it to the store, as
    // ReCreationAndRebirthLocks does.
    zb->zhuan = 4;
    e.runFrame(0);
    EXPECT_EQ(zb->zhuan, 0);
    eng::storeOf(e).setInt("zhuan", 3);
    e.runFrame(0);
    EXPECT_EQ(zb->zhuan, 3);
}

// ---------------------------------------------------------------- coin upgrades

TEST_F(ManagerTest, DamageUpgradeWorkedValues) {
    zb->iszidongshengji = false;
    zb->jinbishu = 1000;
    struct Step {
        float level;
        int32_t cost;
        float damage;
    };
    // The level rises by 0.2, and the damage by half of the new level: 2.0 + 1.2 / 2 = 2.6, then
    // 2.6 + 1.4 / 2 = 3.3. The level 2.0000002 is what repeated adding of 0.2 gives in floats,
    // hence the tolerances below.
    const Step steps[] = {{1.2f, 7, 2.6f},  {1.4f, 10, 3.3f},       {1.6f, 13, 4.1f},
                          {1.8f, 16, 5.0f}, {2.0000002f, 20, 6.0f}, {2.2f, 24, 7.1f}};
    int32_t paid = 0, price = 4;
    for (const Step& s : steps) {
        zb->zidan02();
        // The price is the one shown before the purchase, so it is added before the next one
        // replaces it. The six purchases cost 4 + 7 + 10 + 13 + 16 + 20 = 70 and leave 930 coins.
        paid += price;
        price = s.cost;
        EXPECT_NEAR(zb->gongjidengji, s.level, 1e-5);
        EXPECT_EQ(zb->zidanshanghaihuafei, s.cost);
        EXPECT_NEAR(zb->zidanshanghaiZhuanhuan, s.damage, 1e-4);
    }
    EXPECT_EQ(zb->jinbishu, 1000 - paid);
    // No frame has run since the purchases, so these values were stored by the purchase itself and
    // not by the periodic save.
    EXPECT_EQ(eng::storeOf(e).getInt("shanghaihuafei", -1), 24);
    EXPECT_FLOAT_EQ(eng::storeOf(e).getFloat("shanghai", -1), zb->zidanshanghaiZhuanhuan);
}

TEST_F(ManagerTest, DamageAtItsTopLevel) {
    zb->jinbishu = 1000;
    zb->zidanshanghaiZhuanhuan = 1e9f;
    zb->iszidongshengji = true;
    zb->zidan02();  // pays nothing, changes nothing, saves all the same
    EXPECT_EQ(zb->jinbishu, 1000);
    EXPECT_TRUE(zb->iszidongshengji);
    EXPECT_TRUE(toasts().empty());
    EXPECT_FLOAT_EQ(eng::storeOf(e).getFloat("shanghai", -1), 1e9f);

    // The automatic step at the top level, in contrast to the hand purchase above: it switches
    // automatic buying off and says so, and it leaves the price alone.
    zb->zhengjia();
    EXPECT_FALSE(zb->iszidongshengji);
    EXPECT_TRUE(toasted("伤害最高级了，不能自动了"));
    EXPECT_EQ(zb->zidanshanghaihuafei, 4);
}

TEST_F(ManagerTest, SpawnSpeedUpgradeWorkedValuesAndPin) {
    zb->iszidongshengji = false;
    zb->jinbishu = 500;  // exactly the price
    zb->zidan01();
    EXPECT_EQ(zb->jinbishu, 0);
    // Each purchase takes 5 percent off the interval: 0.2 x 0.95 = 0.19, then 0.19 x 0.95 =
    // 0.1805.
    EXPECT_NEAR(sx->shuadijiange, 0.19f, 1e-6);
    EXPECT_EQ(sx->shuadihuafei, 576);
    zb->jinbishu = 999999999;
    zb->zidan01();
    EXPECT_NEAR(sx->shuadijiange, 0.1805f, 1e-6);
    EXPECT_EQ(sx->shuadihuafei, 663);
    // With the two above these make 44 purchases, and 0.2 x 0.95^44 is about 0.0209. The coins are
    // filled up before each one because the price keeps growing.
    for (int i = 3; i <= 44; ++i) {
        zb->jinbishu = 999999999;
        zb->zidan01();
    }
    EXPECT_NEAR(sx->shuadijiange, 0.0209f, 1e-4);
    EXPECT_GT(static_cast<double>(sx->shuadijiange), 0.02);
    zb->jinbishu = 999999999;
    // Purchase 45 does not multiply any more. So close to the limit it sets the interval to 0.02
    // and the price to a number above the most coins a player can hold, 999999999, so that this
    // upgrade can no longer be paid.
    zb->zidan01();
    EXPECT_FLOAT_EQ(sx->shuadijiange, 0.02f);
    EXPECT_EQ(sx->shuadihuafei, 1299999999);
    // The pinned price can never be paid.
    zb->jinbishu = 999999999;
    zb->zidan01();
    EXPECT_EQ(zb->jinbishu, 999999999);
    EXPECT_TRUE(toasted("提示：金币不够了"));
    // The tick swaps the two objects: the button goes and the sign for the top level takes its
    // place.
    tick();
    EXPECT_FALSE(shown(zb->bt01));
    EXPECT_TRUE(shown(zb->b01));
}

TEST_F(ManagerTest, FireRateUpgradeWorkedValuesAndPin) {
    zb->iszidongshengji = false;
    zb->jinbishu = 10;
    zb->zidan03();
    // Here 3 percent come off each time: 0.5 x 0.97 = 0.485, then 0.47045. The 10 coins are
    // exactly the price, and the store holds the 0 that is left at once.
    EXPECT_NEAR(fs->fashejiange, 0.485f, 1e-6);
    EXPECT_EQ(fs->zisuhuafei, 12);
    EXPECT_EQ(eng::storeOf(e).getInt("jin", -1), 0);
    zb->jinbishu = 999999999;
    zb->zidan03();
    EXPECT_NEAR(fs->fashejiange, 0.47045f, 1e-6);
    EXPECT_EQ(fs->zisuhuafei, 14);
    // Purchase 56 leaves about 0.0908, which is still above 0.09, so number 57 multiplies once
    // more to about 0.0881. That is below the limit, and the purchase after the loop sets 0.08 and
    // the price that cannot be paid.
    for (int i = 3; i <= 57; ++i) {
        zb->jinbishu = 999999999;
        zb->zidan03();
    }
    EXPECT_NEAR(fs->fashejiange, 0.0881f, 1e-4);
    EXPECT_EQ(fs->zisuhuafei, 5693);
    zb->zidan03();
    EXPECT_FLOAT_EQ(fs->fashejiange, 0.08f);
    EXPECT_EQ(fs->zisuhuafei, 1299999999);
    tick();
    EXPECT_FALSE(shown(zb->bt03));
    EXPECT_TRUE(shown(zb->b03));
}

TEST_F(ManagerTest, FireRatePinsAtOrBelowPointZeroNineOnly) {
    struct Case {
        float interval;
        bool pins;
    };
    // The interval before the purchase decides. 0.0899 is below 0.09 and goes straight to 0.08,
    // while 0.09f is a little above it as a double and is multiplied to about 0.0873.
    for (const Case& c : {Case{0.0899f, true}, Case{0.09f, false}, Case{0.0905f, false}}) {
        SCOPED_TRACE(c.interval);
        fs->fashejiange = c.interval;
        fs->zisuhuafei = 100;
        zb->jinbishu = 1000;
        zb->iszidongshengji = false;
        zb->zidan03();
        if (c.pins) {
            EXPECT_FLOAT_EQ(fs->fashejiange, 0.08f);
            EXPECT_EQ(fs->zisuhuafei, 1299999999);
        } else {
            EXPECT_FLOAT_EQ(fs->fashejiange, c.interval * 0.97f);
            EXPECT_EQ(fs->zisuhuafei, 112);
        }
    }
}

// The intervals are floats; the limits are compared in double, so 0.09f
// (a little above 0.09) is not yet maxed and 0.081f still buys.
TEST_F(ManagerTest, IntervalLimitsAreComparedInDouble) {
    struct Case {
        float spawn, fire;
        bool spawnMaxed, fireMaxed;
        float fireAfterAutoBuy;
    };
    // The upgrade sign and the automatic purchase have separate limits for the fire rate. The sign
    // is on from just below 0.09, yet automatic buying still makes its last purchase there: 0.0899
    // and 0.081 both end at 0.08, and 0.08 stays as it is.
    const Case cases[] = {
        {0.0221f, 0.0901f, false, false, 0.0901f * 0.97f},
        {0.022f, 0.09f, true, false, 0.09f * 0.97f},
        {0.02f, 0.0899f, true, true, 0.08f},
        {0.02f, 0.081f, true, true, 0.08f},
        {0.02f, 0.08f, true, true, 0.08f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fire);
        load();
        sx->shuadijiange = c.spawn;
        fs->fashejiange = c.fire;
        zb->jinbishu = 0;  // nothing is bought on this tick
        tick();
        // Exactly one object of each pair is shown: the button while there is something to buy,
        // the sign afterwards.
        EXPECT_EQ(shown(zb->bt01), !c.spawnMaxed);
        EXPECT_EQ(shown(zb->b01), c.spawnMaxed);
        EXPECT_EQ(shown(zb->bt03), !c.fireMaxed);
        EXPECT_EQ(shown(zb->b03), c.fireMaxed);
        if (!c.fireMaxed) {
            EXPECT_EQ(text(zb->fashesudutext), "速度:0.09");
        }

        // A low price and plenty of coins, so whether this second tick buys depends on the
        // interval alone.
        fs->zisuhuafei = 10;
        zb->jinbishu = 1000000;
        tick();
        EXPECT_FLOAT_EQ(fs->fashejiange, c.fireAfterAutoBuy);
    }
}

TEST_F(ManagerTest, AutomaticBuyingBuysEachUpgradeOncePerTickAndStaysSilent) {
    zb->jinbishu = 100000;
    tick();
    // One purchase of each kind at its starting price: 100000 - 514 = 99486. The prices checked
    // below are those of the second step, so no upgrade was bought twice in the tick.
    EXPECT_EQ(zb->jinbishu, 100000 - 500 - 4 - 10);
    EXPECT_EQ(sx->shuadihuafei, 576);
    EXPECT_EQ(zb->zidanshanghaihuafei, 7);
    EXPECT_EQ(fs->zisuhuafei, 12);

    // Not enough for anything: silent.
    zb->jinbishu = 0;
    // The same lack of coins shows a tip when the player presses the button; here it would come
    // back ten times a second.
    tick();
    EXPECT_TRUE(toasts().empty());

    // Between 0.081 and 0.09 it makes the pinning purchase; at 0.08 it stops.
    fs->fashejiange = 0.085f;
    fs->zisuhuafei = 50;
    sx->shuadijiange = 0.022f;
    zb->jinbishu = 1000;
    // The fire rate is between its two limits, so one last purchase sets it to 0.08. The spawn
    // interval of 0.022 is already at the limit of the automatic guard and is left there, although
    // a press by hand could still buy.
    tick();
    EXPECT_FLOAT_EQ(fs->fashejiange, 0.08f);
    EXPECT_FLOAT_EQ(sx->shuadijiange, 0.022f);  // the spawn guard never makes its pinning buy
    // Only the damage step still buys.
    const int32_t coins = zb->jinbishu;
    // Noted before the tick, because the purchase replaces the price with the next one.
    const int32_t damagePrice = zb->zidanshanghaihuafei;
    tick();
    EXPECT_EQ(zb->jinbishu, coins - damagePrice);
    EXPECT_EQ(fs->zisuhuafei, 1299999999);
}

TEST_F(ManagerTest, NotEnoughCoinsByHandShowsTheTipAndChangesNothing) {
    zb->iszidongshengji = false;
    // Below the cheapest of the three prices, 4, 10 and 500, so every call is refused.
    zb->jinbishu = 3;
    zb->zidan01();
    zb->zidan02();
    zb->zidan03();
    EXPECT_EQ(zb->jinbishu, 3);
    // One toast for each refused press; they are not merged.
    EXPECT_EQ(toasts().size(), 3u);
    EXPECT_TRUE(toasted("提示：金币不够了"));
    EXPECT_EQ(sx->shuadihuafei, 500);
    EXPECT_EQ(zb->zidanshanghaihuafei, 4);
    EXPECT_EQ(fs->zisuhuafei, 10);
}

// A purchase is saved whole at once: what was paid and what it bought
// survive a restart before the periodic save, or neither would.
TEST_F(ManagerTest, PurchasesSurviveARestartBeforeThePeriodicSave) {
    struct Case {
        const char* name;
        void (*buy)(ZidanButton&);
        void (*check)(ZidanButton&, ShuaXin&, FaSheQi&);
    };
    // Each row buys one thing on an otherwise new save and checks both sides of it, what was paid
    // and what was gained: 700 - 500 = 200, 100 - 4 = 96, 100 - 10 = 90, and 15000 - 15000 = 0
    // gems.
    const Case cases[] = {
        {"spawn speed", [](ZidanButton& z) { z.jinbishu = 700, z.zidan01(); },
         [](ZidanButton& z, ShuaXin& s, FaSheQi&) {
             EXPECT_EQ(z.jinbishu, 200);
             EXPECT_NEAR(s.shuadijiange, 0.19f, 1e-6);
             EXPECT_EQ(s.shuadihuafei, 576);
         }},
        {"damage", [](ZidanButton& z) { z.zidan02(); },
         [](ZidanButton& z, ShuaXin&, FaSheQi&) {
             EXPECT_EQ(z.jinbishu, 96);
             EXPECT_NEAR(z.gongjidengji, 1.2f, 1e-6);
             EXPECT_EQ(z.zidanshanghaihuafei, 7);
             EXPECT_NEAR(z.zidanshanghaiZhuanhuan, 2.6f, 1e-6);
         }},
        {"fire rate", [](ZidanButton& z) { z.zidan03(); },
         [](ZidanButton& z, ShuaXin&, FaSheQi& f) {
             EXPECT_EQ(z.jinbishu, 90);
             EXPECT_NEAR(f.fashejiange, 0.485f, 1e-6);
             EXPECT_EQ(f.zisuhuafei, 12);
         }},
        {"enhancement", [](ZidanButton& z) { z.qianghua004(); },
         [](ZidanButton& z, ShuaXin&, FaSheQi&) {
             EXPECT_EQ(z.lvbaoshi, 0);
             EXPECT_EQ(z.isqianghua04, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The purchase of the row before is in the store by now, so it is emptied to give this row
        // the starting prices again.
        eng::storeOf(e).deleteAll();
        eng::storeOf(e).commit();
        load();
        zb->iszidongshengji = false;
        zb->lvbaoshi = 15000;
        c.buy(*zb);
        // No time passes in this frame, so the two-second save cannot cover for a purchase that
        // did not store something itself.
        e.runFrame(0);  // the frame commits; no tick, no periodic save
        load();
        c.check(*zb, *sx, *fs);
    }
}

TEST_F(ManagerTest, AutomaticBuyingSwitchFlipsItsLabelWithoutAToast) {
    zb->zidongbt();
    EXPECT_FALSE(zb->iszidongshengji);
    // The handler writes the label itself; no tick runs between the call and this check.
    EXPECT_EQ(text(zb->zidongtext), "自动升级:关");
    zb->zidongbt();
    EXPECT_TRUE(zb->iszidongshengji);
    EXPECT_EQ(text(zb->zidongtext), "自动升级:开");
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ManagerTest, EnemyLevelByHand) {
    // Kills gathered for the automatic rise are lost when the level is raised by hand, which the
    // check for 0 below shows.
    zb->siwangshengji = 7;
    zb->dianjishengji();
    EXPECT_EQ(zb->direndengji, 2);
    EXPECT_EQ(zb->siwangshengji, 0);
    EXPECT_TRUE(toasted("当前怪物等级:2"));
    EXPECT_TRUE(zb->isguaishengji);
    EXPECT_TRUE(shown(zb->guaiwudengjisuo));

    zb->zidan05();
    EXPECT_EQ(zb->direndengji, 1);
    EXPECT_EQ(text(zb->direndengjiText), "1");
    // Later checks count relative to this number, since the toast about level 2 is still on the
    // screen.
    const size_t before = toasts().size();
    zb->zidan05();  // at 1: nothing but a hint, and that once a second
    EXPECT_EQ(zb->direndengji, 1);
    EXPECT_EQ(toasts().size(), before + 1);
    EXPECT_EQ(toasts().back(), "已经是最低级了！");
    // Half a second after the first hint: the next call stays silent. With the 0.6 s below 1.1 s
    // have passed, so the hint comes again, and the first one is still shown because toasts last
    // about two seconds.
    e.runFrame(0.5f);
    zb->zidan05();
    EXPECT_EQ(toasts().size(), before + 1);
    e.runFrame(0.6f);
    zb->zidan05();
    EXPECT_EQ(toasts().size(), before + 2);
    EXPECT_EQ(zb->direndengji, 1);
}

// The raise button's lock says what it waits for: the automatic rise, or the
// seconds left of its count.
TEST_F(ManagerTest, ThePressedRaiseLockSaysWhatItWaitsFor) {
    // Long enough for a tick, which is what puts the lock on while the automatic rise is switched
    // on.
    e.runFrame(0.2f);
    ASSERT_TRUE(shown(zb->guaiwudengjisuo)) << "the automatic rise keeps it locked";
    // The press aims at the button, but the lock lies over it and takes the click, so the level
    // stays at 1.
    EXPECT_EQ(press("dianjishengji"), "guaiwudengjisuo");
    EXPECT_EQ(toasts().back(), "自动升怪中，先关掉自动升吧！");
    EXPECT_EQ(zb->direndengji, 1);
    zb->guaiwuzidongshengjibt();
    // Longer than the 5 s count, which goes on after the switch, so the raise by hand below starts
    // a new one.
    e.runFrame(6);  // the count runs out
    zb->dianjishengji();
    // 5 - 1.5 = 3.5 s are left, and the toast says 4: the rest is rounded up, so the player is
    // never told a time that is too short.
    e.runFrame(1.5f);
    EXPECT_EQ(press("dianjishengji"), "guaiwudengjisuo");
    EXPECT_EQ(toasts().back(), "刚升过级，4秒后再升吧！");
    EXPECT_EQ(zb->direndengji, 2);
}

// ---------------------------------------------------------------- kill rewards

TEST_F(ManagerTest, KillRewardCoinsAtTheBandEdges) {
    struct Case {
        int32_t level, rebirths, multiplier;
        float coinSkill;
        int32_t coins;
    };
    // Up to level 50 the base reward is the level itself, then 60, 100, 120, 140 and 160 by band;
    // the upper edge of a band still belongs to it. Rebirths add to the base, and the multiplier
    // and the coin skill multiply it: 582 = 194 x 2 x 1.5 and 159 = 53 x 2 x 1.5, where 160 and 50
    // would be the bases without rebirths.
    const Case cases[] = {
        {50, 0, 1, 1, 50},   {51, 0, 1, 1, 60},   {100, 0, 1, 1, 60},  {101, 0, 1, 1, 100},
        {150, 0, 1, 1, 100}, {151, 0, 1, 1, 120}, {300, 0, 1, 1, 120}, {301, 0, 1, 1, 140},
        {500, 0, 1, 1, 140}, {501, 0, 1, 1, 160}, {600, 2, 2, 1.5f, 582}, {50, 3, 2, 1.5f, 159},
        {1, 0, 4, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        zb->jinbishu = 0;
        zb->direndengji = c.level;
        zb->zhuanshengcishu1 = c.rebirths;
        zb->ziyuanbeishu = c.multiplier;
        zb->jinengjinbi = c.coinSkill;
        zb->jinengjingyan = 1;
        zb->isdirensiwang = true;
        // Called directly and without a frame, because a frame could work out the multiplier and
        // the skill value anew and replace the ones set here.
        zb->zengjiaziyuan();
        EXPECT_EQ(zb->jinbishu, c.coins);
        EXPECT_FALSE(zb->isdirensiwang);
    }
}

TEST_F(ManagerTest, KillRewardExperienceAtTheBandEdges) {
    struct Case {
        int32_t playerLevel, enemyLevel;
        float gain;
    };
    // The gain shrinks with the square of the next level. For a player of level 9 it is 0.07 / 100
    // = 0.0007.
    auto sq = [](int l) { return static_cast<float>((l + 1) * (l + 1)); };
    // The base gain is 0.07 below player level 30 and 0.1 from there on. A whole extra level comes
    // on top when the enemy is strong enough for the player's band: 10000 for level 9, 30000 for
    // level 29, 200000 for levels 50 to 59. One player level higher, at 10, 30 and 60, the same
    // enemy no longer gives it.
    const Case cases[] = {
        {0, 1, 0.07f},
        {9, 9999, 0.07f / sq(9)},
        {9, 10000, 0.07f / sq(9) + 1},
        {10, 10000, 0.07f / sq(10)},
        {29, 30000, 0.07f / sq(29) + 1},
        {30, 30000, 0.1f / sq(30)},
        {49, 200000, 0.1f / sq(49)},
        {50, 200000, 0.1f / sq(50) + 1},
        {59, 200000, 0.1f / sq(59) + 1},
        {60, 200000, 0.1f / sq(60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playerLevel) + " / " + std::to_string(c.enemyLevel));
        zb->playDengji = c.playerLevel;
        zb->playJingyan = 0;
        zb->direndengji = c.enemyLevel;
        zb->jinengjingyan = 1;
        zb->isdirensiwang = true;
        zb->zengjiaziyuan();
        EXPECT_NEAR(zb->playJingyan, c.gain, 1e-6);
        // Every kill stores experience and level at once; the periodic save does not write these
        // two keys.
        EXPECT_FLOAT_EQ(eng::storeOf(e).getFloat("playjingyan", -1), zb->playJingyan);
        EXPECT_EQ(eng::storeOf(e).getInt("playdengji", -1), c.playerLevel);
    }
}

TEST_F(ManagerTest, KillRewardCountsKillsOnlyOncePerDeath) {
    zb->jinengshaguai = 3;
    zb->jinengjingyan = 1;
    zb->jinengjinbi = 1;
    for (int i = 0; i < 14; ++i) {
        zb->isdirensiwang = true;
        zb->zengjiaziyuan();
    }
    // The kill skill of 3 adds to each kill, 14 x (1 + 3) = 56, but the count towards the
    // automatic rise goes up by one per death and ignores the skill.
    EXPECT_EQ(zb->shadishu, 14 * 4);
    EXPECT_EQ(zb->siwangshengji, 14);
    // 14 x 0.07 = 0.98. No tick runs in this test, so the fifteenth kill takes it to about 1.05
    // without the experience being turned into a level.
    EXPECT_NEAR(zb->playJingyan, 0.98f, 1e-5);
    zb->isdirensiwang = true;
    zb->zengjiaziyuan();
    EXPECT_GE(zb->playJingyan, 1.0f);  // the fifteenth fills the first level

    // The reward clears the flag for a pending death, so a second call for the same death changes
    // nothing. Whoever reports a death has to set the flag again.
    zb->zengjiaziyuan();  // no death pending: pays nothing
    EXPECT_EQ(zb->shadishu, 15 * 4);

    zb->isguaiwuzidongshengji = false;
    zb->isdirensiwang = true;
    zb->zengjiaziyuan();
    // With the automatic rise off this kill is still rewarded, but it does not count towards the
    // rise, so the number stays at 15.
    EXPECT_EQ(zb->siwangshengji, 15);
}

// ---------------------------------------------------------------- weapons

TEST_F(ManagerTest, WeaponEnhancementsCostGemsAndToast) {
    struct Case {
        void (*buy)(ZidanButton&);
        int32_t ZidanButton::*level;
        int32_t cost;
        const char* key;
        const char* toast;
    };
    const Case cases[] = {
        {[](ZidanButton& z) { z.qianghua001(); }, &ZidanButton::isqianghua01, 5000, "isqianghua01", "普通武器得到强化！"},
        {[](ZidanButton& z) { z.qianghua002(); }, &ZidanButton::isqianghua02, 5000, "isqianghua02", "刀锋武器得到强化！"},
        {[](ZidanButton& z) { z.qianghua003(); }, &ZidanButton::isqianghua03, 8000, "isqianghua03", "光学武器得到强化！"},
        {[](ZidanButton& z) { z.qianghua004(); }, &ZidanButton::isqianghua04, 15000, "isqianghua04", "爆裂武器得到强化！"},
        {[](ZidanButton& z) { z.qianghua005(); }, &ZidanButton::isqianghua05, 20000, "isqianghua05", "旋风武器得到强化！"},
        {[](ZidanButton& z) { z.Qianghua006(); }, &ZidanButton::isqianghua06, 20000, "isqianghua06", "闪电武器得到强化！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        load();
        // One gem short: neither the level nor the gems may change. The next block gives the exact
        // price, which has to be enough and leave 0.
        zb->lvbaoshi = c.cost - 1;
        c.buy(*zb);
        EXPECT_EQ(zb->*c.level, 0);
        EXPECT_EQ(zb->lvbaoshi, c.cost - 1);
        EXPECT_TRUE(toasted("资源不够！"));

        zb->lvbaoshi = c.cost;
        c.buy(*zb);
        EXPECT_EQ(zb->*c.level, 1);
        EXPECT_EQ(zb->lvbaoshi, 0);
        EXPECT_TRUE(toasted(c.toast));
        // Read without a frame in between, so the purchase itself has put the new level in the
        // store.
        EXPECT_EQ(eng::storeOf(e).getInt(c.key, -1), 1);
        EXPECT_EQ(zb->wuqi, 1);  // bought for a weapon not in use all the same
    }
}

TEST_F(ManagerTest, ChoosingAWeaponSavesAtOnce) {
    struct Case {
        void (*choose)(ZidanButton&);
        int32_t weapon;
    };
    const Case cases[] = {{[](ZidanButton& z) { z.jiguangwuqi(); }, 2}, {[](ZidanButton& z) { z.ziyanwuqi(); }, 3},
                          {[](ZidanButton& z) { z.baoliewuqibt(); }, 4}, {[](ZidanButton& z) { z.xuanfengbt(); }, 5},
                          {[](ZidanButton& z) { z.Shandian(); }, 6},     {[](ZidanButton& z) { z.putongwuqi(); }, 1}};
    // No frame runs between the choice and the reload, so the choice has to be stored by its own
    // handler. Weapon 1 comes last because a new save starts with it: after weapon 6 it can only
    // be back through a saved choice.
    for (const Case& c : cases) {
        c.choose(*zb);
        load();
        EXPECT_EQ(zb->wuqi, c.weapon);
    }
}

// ---------------------------------------------------------------- visibility rules

TEST_F(ManagerTest, WeaponLocksOpenByRebirthsOrSupporterVideos) {
    struct Case {
        int32_t rebirths, videos;
        bool blade, laser, explosive, whirlwind, lightning;  // locked?
    };
    // Either count opens a lock. The rows show 5 rebirths or 2 videos for the first, 15 or 5 for
    // the second, and 12 videos for the last, where 10 are not yet enough. With 4 rebirths and 1
    // video nothing opens, so the two are not added together.
    const Case cases[] = {
        {0, 0, true, true, true, true, true},      {4, 1, true, true, true, true, true},
        {5, 0, false, true, true, true, true},     {0, 2, false, true, true, true, true},
        {0, 5, false, false, true, true, true},    {15, 0, false, false, true, true, true},
        {25, 6, false, false, false, true, true},  {0, 10, false, false, false, false, true},
        {45, 0, false, false, false, false, false}, {0, 12, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rebirths) + " / " + std::to_string(c.videos));
        zb->zhuanshengcishu1 = c.rebirths;
        zb->guankancishu = c.videos;
        // The locks sit in the weapon menu, and shown() needs their parents to be active. The call
        // asks for the menu, and the tick below opens it and sets the locks.
        zb->wuqixuanz();
        tick();
        EXPECT_EQ(shown(zb->ziyansuo), c.blade);
        EXPECT_EQ(shown(zb->jiguangsuo), c.laser);
        EXPECT_EQ(shown(zb->baoliesuo), c.explosive);
        EXPECT_EQ(shown(zb->xuanfengsuo), c.whirlwind);
        EXPECT_EQ(shown(zb->shandiansuo), c.lightning);
    }
}

TEST_F(ManagerTest, EnhancementButtonsAndVisualsFollowTheLevels) {
    zb->gezhongshengji();
    // The menu offers one button per weapon, the one for the next level: level 2 shows the third
    // button, level 1 the second, level 0 the first, and level 3 none.
    zb->isqianghua01 = 2;
    zb->isqianghua03 = 1;
    zb->isqianghua06 = 3;
    tick();
    EXPECT_TRUE(shown(zb->gezhongshengjibt));
    EXPECT_FALSE(shown(zb->qianghuabt01));
    EXPECT_FALSE(shown(zb->qianghuabt001));
    EXPECT_TRUE(shown(zb->qianghuabt002));
    EXPECT_FALSE(shown(zb->jiguangqianghuabt01));
    EXPECT_TRUE(shown(zb->jiguangqianghuabt02));
    EXPECT_FALSE(shown(zb->shandianqianghuabt03));
    EXPECT_TRUE(shown(zb->ziyanqianghua01bt));
    // Weapon 1 with level 2: two of its three visuals.
    EXPECT_TRUE(zb->qianghua01.get() != nullptr);
    // What is seen on the field follows the weapon in use and its level. The lightning weapon
    // already has level 3 here but stays hidden until it is chosen.
    EXPECT_TRUE(zb->qianghua01->activeSelf());
    EXPECT_TRUE(zb->qianghua0001->activeSelf());
    EXPECT_FALSE(zb->qianghua0002->activeSelf());
    EXPECT_FALSE(zb->shandianwuti->activeSelf());

    // Choosing another weapon has to switch the parts of the one before off as well as its own on;
    // the tick does both.
    zb->Shandian();
    tick();
    EXPECT_FALSE(zb->qianghua01->activeSelf());
    EXPECT_TRUE(zb->shandianwuti->activeSelf());
    EXPECT_TRUE(zb->shandianqianghuawuti01->activeSelf());
    EXPECT_TRUE(zb->shandianqianghuawuti02->activeSelf());
    EXPECT_TRUE(zb->shandianqianghuawuti03->activeSelf());

    zb->ziyanwuqi();
    zb->isqianghua02 = 2;
    tick();
    EXPECT_FALSE(zb->shandianwuti->activeSelf());
    EXPECT_TRUE(zb->ziyanqianghua01->activeSelf());
    EXPECT_TRUE(zb->ziyanqianghua02->activeSelf());
    EXPECT_FALSE(zb->ziyanqianghua03->activeSelf());
}

TEST_F(ManagerTest, ExtraCannonsComeWithReCreationsForNormalRoundsOnly) {
    struct Case {
        int32_t recreations;
        bool l1, l2, l3, r1, r2, r3;
    };
    // The cannons come one by one and alternate between the sides: first left, first right, second
    // left, and so on, until all six stand at 6 re-creations. More change nothing.
    const Case cases[] = {
        {0, false, false, false, false, false, false}, {1, true, false, false, false, false, false},
        {2, true, false, false, true, false, false},   {3, true, true, false, true, false, false},
        {4, true, true, false, true, true, false},     {5, true, true, true, true, true, false},
        {6, true, true, true, true, true, true},       {9, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recreations);
        load();
        zb->zhuanshengcishu = c.recreations;
        // Level 1 lies below the enemy level ceiling in every row, so no correction of the level
        // mixes into the tick.
        zb->direndengji = 1;
        tick();
        EXPECT_EQ(zb->zuopao1->activeSelf(), c.l1);
        EXPECT_EQ(zb->zuopao2->activeSelf(), c.l2);
        EXPECT_EQ(zb->zuopao3->activeSelf(), c.l3);
        EXPECT_EQ(zb->youpao1->activeSelf(), c.r1);
        EXPECT_EQ(zb->youpao2->activeSelf(), c.r2);
        EXPECT_EQ(zb->youpao3->activeSelf(), c.r3);
    }
    // The 9 re-creations of the last row still hold, so the cannons vanish because of the weapon
    // alone.
    zb->baoliewuqibt();
    tick();
    for (const eng::ObjectRef* o : {&zb->zuopao1, &zb->zuopao2, &zb->zuopao3, &zb->youpao1, &zb->youpao2,
                                    &zb->youpao3})
        EXPECT_FALSE((*o)->activeSelf());
}

TEST_F(ManagerTest, LaserShowsWhileAnEnemyIsInRangeAndGrowsWithItsLevel) {
    zb->jiguangwuqi();
    Player* p = zb->play.get();
    ASSERT_NE(p, nullptr);
    struct Case {
        int32_t level;
        bool inRange;
        eng::Vec3 beam, particles;
    };
    // The size stops growing at level 2: level 5 gives the same beam and particles. The first row
    // also shows that sizes are set while the beam is hidden.
    const Case cases[] = {
        {0, false, {1, 1, 1}, {2.55f, 1, 2.55f}},
        {1, true, {2, 2, 2}, {5, 1, 5}},
        {2, true, {3.5f, 2.5f, 2}, {8.75f, 1, 7}},
        {5, true, {3.5f, 2.5f, 2}, {8.75f, 1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        zb->isqianghua03 = c.level;
        // Set by hand in place of a real enemy in reach; the weapon parts follow this flag at the
        // next tick.
        p->playPengzhuang = c.inRange;
        tick();
        EXPECT_EQ(zb->jiguangwuqiwuti->activeSelf(), c.inRange);
        EXPECT_EQ(zb->jiguangqianghua01->transform().localScale, c.beam);
        EXPECT_EQ(zb->liziqianghua01->transform().localScale, c.particles);
    }
    // The flag still says that an enemy is in range, so it is the change of weapon that hides the
    // beam.
    zb->putongwuqi();
    tick();
    EXPECT_FALSE(zb->jiguangwuqiwuti->activeSelf());
}

TEST_F(ManagerTest, WingmenMagicCircleMultiplierAndShopLocks) {
    zb->isLiaojipanduan = 2;
    // Both wingmen are owned, but one level below 500 they stay hidden. The 20 re-creations keep
    // the level from being pulled down to the ceiling.
    zb->direndengji = 499;
    zb->zhuanshengcishu = 20;
    // Wingmen and magic circle are refreshed by every frame, so a frame of zero length will do;
    // the multiplier and shop locks further down need a tick.
    e.runFrame(0);
    EXPECT_FALSE(zb->liaoji1->activeSelf());
    EXPECT_FALSE(zb->liaoji2->activeSelf());
    EXPECT_FALSE(zb->mailiaojibt->activeSelf());
    zb->direndengji = 500;
    e.runFrame(0);
    EXPECT_TRUE(zb->liaoji1->activeSelf());
    EXPECT_TRUE(zb->liaoji2->activeSelf());

    struct Circle {
        int32_t level;
        float scale;
    };
    // The scale is the player's level / 60 + 0.5: level 30 gives 1.0 and level 90 gives 2.0. It is
    // set even while the circle is hidden.
    for (const Circle& c : {Circle{0, 0.5f}, Circle{30, 1.0f}, Circle{89, 89.0f / 60 + 0.5f}, Circle{90, 2.0f}}) {
        zb->playDengji = c.level;
        e.runFrame(0);
        EXPECT_FLOAT_EQ(zb->mofazhen->transform().localScale.x, c.scale);
    }
    EXPECT_TRUE(zb->mofazhensuo->activeSelf());
    EXPECT_TRUE(zb->mofazhenlingqubt->activeSelf());
    EXPECT_FALSE(zb->mofazhen->activeSelf());
    // The circle needs two things: a supporter video, which takes the lock off, and the claim,
    // which removes the claim button and shows the circle.
    zb->guankancishu = 1;
    zb->isLingquMofazhen = 1;
    e.runFrame(0);
    EXPECT_FALSE(zb->mofazhensuo->activeSelf());
    EXPECT_FALSE(zb->mofazhenlingqubt->activeSelf());
    EXPECT_TRUE(zb->mofazhen->activeSelf());

    // The lock stands above 2400 s. The tick takes about 0.1 s off, so 2400 ends below the limit,
    // while 2400.5 still has about 2400.4 left.
    zb->time4 = 2400;
    tick();
    EXPECT_FALSE(shown(zb->shuangbeisuo));
    zb->time4 = 2400.5f;
    tick();
    EXPECT_TRUE(shown(zb->shuangbeisuo));

    // The shop opens after ten kills, and only while enemies come.
    zb->shadishu = 10;
    tick();
    EXPECT_TRUE(shown(zb->shangdiansuo));
    // The same flag the start button turns on. Ten kills alone left the shop locked in the check
    // before.
    sx->isBoss = true;
    tick();
    EXPECT_FALSE(shown(zb->shangdiansuo));
}

TEST_F(ManagerTest, ReCreationAndRebirthLocks) {
    struct Case {
        int32_t recreations, rebirths, stage, level;
        bool recreationLock, rebirthLocks;
    };
    // The rebirth opens at 2 x rebirths + 2 re-creations: 2 for none, 4 for one, so 3 with one
    // rebirth stays locked. The re-creation opens when the stage is one above the re-creations, as
    // with 0 and stage 1 or 1 and stage 2. It is also open in the rows where the rebirth is, and
    // in the one with enemy level 150.
    const Case cases[] = {
        {0, 0, 0, 1, true, true},   {0, 0, 1, 1, false, true},  {0, 0, 2, 1, true, true},
        {1, 0, 2, 1, false, true},  {2, 0, 0, 1, false, false}, {3, 1, 0, 1, true, true},
        {4, 1, 0, 1, false, false}, {5, 0, 6, 1, false, false}, {0, 0, 0, 150, false, true},
        // 2 x rebirths + 2 wraps round like every int sum: here to 0.
        {0, INT32_MAX, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.recreations) + " " + std::to_string(c.rebirths) + " " +
                     std::to_string(c.stage));
        load();
        // The stage is read back from the store in each frame, so setting the field alone would be
        // undone before the locks are worked out.
        eng::storeOf(e).setInt("zhuan", c.stage);
        zb->zhuanshengcishu = c.recreations;
        zb->zhuanshengcishu1 = c.rebirths;
        zb->zhuan = c.stage;
        zb->direndengji = c.level;
        zb->isguaiwuzidongshengji = false;
        tick();
        EXPECT_EQ(shown(zb->zhuanshengsuo), c.recreationLock);
        EXPECT_EQ(shown(zb->zhuanshengsuo1), c.rebirthLocks);
        EXPECT_EQ(shown(zb->zhuanshengbut), c.rebirthLocks);
    }
}

TEST_F(ManagerTest, WeaponMenusOpenOnTheNextTickAndCloseThemselves) {
    struct Case {
        int32_t anniu;
        bool choice, enhance;
    };
    // 1 asks for the choice menu, 2 for the enhancement menu and 3 for neither. Setting the number
    // opens nothing by itself; the next tick carries it out and closes the other menu.
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        zb->anniu = c.anniu;
        tick();
        EXPECT_EQ(shown(zb->wuqixuanzbt), c.choice);
        EXPECT_EQ(shown(zb->gezhongshengjibt), c.enhance);
    }
    zb->anniu = 1;
    tick();
    zb->anniu = 9;  // not a menu: leaves them as they are
    tick();
    EXPECT_TRUE(shown(zb->wuqixuanzbt));

    // The close timer grows by the frame time of each tick's frame only.
    load();
    zb->wuqixuanz();
    // At 0.2 s every frame holds a tick, so the timer gets each frame time in full: 140 x 0.2 = 28
    // s, still open. The 20 frames below would bring it to 32 s, past the 30 at which it closes.
    frames(140, 0.2f);
    EXPECT_TRUE(shown(zb->wuqixuanzbt));
    EXPECT_NEAR(zb->time3, 28.0f, 0.01f);
    frames(20, 0.2f);
    EXPECT_EQ(zb->anniu, 3);
    EXPECT_FALSE(shown(zb->wuqixuanzbt));

    // The edge: with quarter-second frames (each a tick, the sums exact) the
    // menu is open at 29.75 s; the tick that brings the timer to 30 s closes
    // it, and the next tick hides it.
    load();
    zb->gezhongshengji();
    // 119 x 0.25 = 29.75. A quarter is exact in binary, so the sum carries no rounding error and
    // the edge at 30 s can be tested for equality.
    frames(119, 0.25f);
    EXPECT_EQ(zb->anniu, 2);
    EXPECT_FLOAT_EQ(zb->time3, 29.75f);
    frames(1, 0.25f);
    EXPECT_EQ(zb->anniu, 3) << "closes when the timer reaches 30 s, not after";
    EXPECT_FLOAT_EQ(zb->time3, 0.0f);
    frames(1, 0.25f);
    EXPECT_FALSE(shown(zb->gezhongshengjibt));
}

TEST_F(ManagerTest, HiddenSkillPanelWhileThePlayerIsDead) {
    zb->jinengmianbanwuti->setActive(true);
    // Health below 0 stands for a dead player. The panel was opened by hand above, and the tick
    // has to close it.
    zb->play->playHp = -1;
    tick();
    EXPECT_FALSE(zb->jinengmianbanwuti->activeSelf());
}

// ---------------------------------------------------------------- toasts

TEST_F(ManagerTest, ToastsRiseForTwoSecondsAndWaitWhilePaused) {
    ShuaXinXX* spawner = zb->xin.get();
    ASSERT_NE(spawner, nullptr);
    // Both toasts are made without a frame in between, so they start at the same height, and each
    // has to keep its own text.
    spawner->tanchuang("一");
    spawner->tanchuang("二");
    std::vector<eng::GameObject*> made;
    e.forEachObject([&](eng::GameObject& o) {
        if (o.getComponent<XinXi>() && o.activeInHierarchy()) made.push_back(&o);
    });
    // Fatal, because the two entries are used by index below.
    ASSERT_EQ(made.size(), 2u);
    auto* r0 = made[0]->getComponent<eng::UiRect>();
    auto* r1 = made[1]->getComponent<eng::UiRect>();
    EXPECT_EQ(r0->position.y, r1->position.y);
    // The sideways position may differ a little from toast to toast, so a range is checked and not
    // a value.
    EXPECT_LE(std::fabs(r0->position.x), 0.3f);
    EXPECT_LE(std::fabs(r1->position.x), 0.3f);
    EXPECT_EQ(made[0]->getComponent<XinXi>()->tex->text, "一");
    EXPECT_EQ(made[1]->getComponent<XinXi>()->tex->text, "二");

    e.time().timeScale = 0;
    // Five seconds of frames, more than twice a toast's life, but with a time scale of 0 they
    // neither rise nor end.
    frames(300);
    EXPECT_EQ(toasts().size(), 2u);
    EXPECT_EQ(r0->position.y, 0.0f);

    e.time().timeScale = 1;
    // One second at 50 units per second. The 61 frames after it make just over two seconds, when
    // the toasts are gone; r0 and r1 are not read after that.
    frames(60);
    EXPECT_NEAR(r0->position.y, 50.0f, 1.0f);
    frames(61);
    EXPECT_TRUE(toasts().empty());
}

// ---------------------------------------------------------------- handlers by name

// A delayed call or the driver reaches a handler by its name: what it does
// then is what a press of its button does.
TEST_F(ManagerTest, EveryHandlerByNameDoesWhatItsButtonDoes) {
    struct Pressed {
        const char* button;
        const char* handler;
        const char* menu;  // where the button lives, if in a menu
    };
    // Each row is played twice from the same start, once as a press and once as a call by name,
    // and the two outcomes are compared. Button and handler often have different names, and
    // "wuqifanhui" has a row for each of its two menus.
    const Pressed pressed[] = {
        {"KaiShiBUT", "kaishiBUT", nullptr},
        {"bt01", "zidan01", nullptr},
        {"zidan02", "zidan02", nullptr},
        {"bt03", "zidan03", nullptr},
        {"zidongbt", "zidongbt", nullptr},
        {"dianjishengji", "dianjishengji", nullptr},
        {"zidan05", "zidan05", nullptr},
        {"guaiwuzidongshengjibt", "guaiwuzidongshengjibt", nullptr},
        {"wuqixuanz", "wuqixuanz", nullptr},
        {"gezhongshengji", "gezhongshengji", nullptr},
        {"wuqifanhui", "wuqifanhui", "wuqixuanzbt"},
        {"wuqifanhui", "wuqifanhui", "gezhongshengjibt"},
        {"putongwuqi", "putongwuqi", "wuqixuanzbt"},
        {"jiguangwuqi", "jiguangwuqi", "wuqixuanzbt"},
        {"ziyanwuqi", "ziyanwuqi", "wuqixuanzbt"},
        {"baoliewuqibt", "baoliewuqibt", "wuqixuanzbt"},
        {"xuanfengbt", "xuanfengbt", "wuqixuanzbt"},
        {"Shandian", "Shandian", "wuqixuanzbt"},
        {"qianghuabt01", "qianghua001", "gezhongshengjibt"},
        {"ziyanqianghua01bt", "qianghua002", "gezhongshengjibt"},
        {"jiguangqianghuabt01", "qianghua003", "gezhongshengjibt"},
        {"baolieqianghuabt01", "qianghua004", "gezhongshengjibt"},
        {"xuanfengqianghuabt01", "qianghua005", "gezhongshengjibt"},
        {"shandianqianghuabt01", "Qianghua006", "gezhongshengjibt"},
        {"shangdianbut", "shangdianbut", nullptr},
        {"shangdianfanhuiBut", "shangdianfanhuiBut", "goumai"},
        {"mailiaojibt", "GoumaiLiaoji", "goumai"},
        {"qianghualiaojibt", "QianghuaLiaoji", "goumai"},
        {"mofazhenlingqubt", "LingquMofazhen", "goumai"},
        {"mai1_bt", "mai1", "goumai"},
        {"mai2", "mai2", "goumai"},
        {"Jineng", "Jineng", nullptr},
        {"JinengFanhui", "JinengFanhui", "jinengmianbanwuti"},
        {"Jinengjiajinbi", "Jinengjiajinbi", "jinengmianbanwuti"},
        {"Jinengjiashaguai", "Jinengjiashaguai", "jinengmianbanwuti"},
        {"Jinengjiabaoshi", "Jinengjiabaoshi", "jinengmianbanwuti"},
        {"JinengjiaXixue", "JinengjiaXixue", "jinengmianbanwuti"},
        {"JinengBaoliuZhuansheng", "JinengBaoliuZhuansheng", "jinengmianbanwuti"},
        {"JinengBaoliuSiwang", "JinengBaoliuSiwang", "jinengmianbanwuti"},
        {"JinengZengjiaJingyan", "JinengZengjiaJingyan", "jinengmianbanwuti"},
        {"JinengJiaGongji", "JinengJiaGongji", "jinengmianbanwuti"},
        {"zhuanshengBT", "zhuanshengBT", nullptr},
        {"zhuanshengBT1", "zhuanshengBT1", nullptr},
        {"Zhenshangmianban1000BT", "Zhenshangmianban1000BT", nullptr},
        {"Zhenshangfanhuibt", "Zhenshangfanhuibt", "zhenshang1000mianban"},
    };
    // The same start for both ways: enough to buy, every lock off, the
    // button's menu open, and choices that every handler changes.
    auto prepare = [&](const char* menu) {
        // Empties the store first, so that neither the press before nor the row before shows
        // through in the new manager.
        eng::storeOf(e).deleteAll();
        eng::storeOf(e).commit();
        load();
        zb->iszidongshengji = false;
        zb->jinbishu = 100000;
        zb->lvbaoshi = 100000;
        zb->direndengji = 5;
        // Weapon 0 and menu 0 are values none of these handlers choose, so choosing weapon 1 or
        // closing a menu is a visible change too.
        zb->wuqi = 0;
        zb->anniu = 0;
        zb->shadishu = 5000;
        zb->zongJinengdian = 50;
        zb->zhuan = 1;
        // A lock lies over its button and would take the press. No frame may run between here and
        // the press, as a frame or tick would work the locks out again.
        for (const char* lock : {"guaiwudengjisuo", "ziyansuo", "jiguangsuo", "baoliesuo", "xuanfengsuo", "shandiansuo",
                                 "shangdiansuo", "mofazhensuo", "zhuanshengsuo", "zhuanshengsuo1", "zhuanshengbut"})
            e.findIncludingHidden(lock)->setActive(false);
        if (menu) e.findIncludingHidden(menu)->setActive(true);
    };
    auto state = [&] {
        // Puts everything a handler may change into one string, so two runs can be compared at
        // once and a difference shows as text. A handler that changes something not listed here
        // would fail the check that the press did something.
        std::ostringstream o;
        o << zb->jinbishu << ' ' << zb->lvbaoshi << ' ' << zb->direndengji << ' ' << zb->siwangshengji << ' '
          << zb->anniu << ' ' << zb->wuqi << ' ' << zb->isqianghua01 << zb->isqianghua02 << zb->isqianghua03
          << zb->isqianghua04 << zb->isqianghua05 << zb->isqianghua06 << ' ' << zb->iszidongshengji
          << zb->isguaiwuzidongshengji << zb->isguaishengji << ' ' << zb->zidanshanghaihuafei << ' '
          << sx->shuadihuafei << ' ' << fs->zisuhuafei << ' ' << sx->isBoss << shown(zb->KaiShiBUT) << ' '
          << text(zb->zidongtext) << ' ' << text(zb->guaiwuzidongshengjitext) << ' ' << text(zb->direndengjiText)
          << ' ' << zb->shadishu << ' ' << zb->isLingquMofazhen << ' ' << zb->zhuanshengcishu << ' '
          << zb->zhuanshengcishu1 << ' ' << zb->yiyongJinengdian << ' ' << e.time().timeScale << ' '
          << shown(zb->goumai) << shown(zb->jinengmianbanwuti) << shown(zb->zhenshang1000mianban);
        if (Player* p = Player::player()) o << ' ' << p->playXixue << ' ' << p->playZongHp;
        for (const SkillRule& r : kSkillRules) o << ' ' << zb->*r.points;
        for (const std::string& t : toasts()) o << " | " << t;
        // Brings the pending writes into the store before the keys are read, so that what was
        // saved is compared as well as what is in the fields.
        eng::storeOf(e).commit();
        for (const char* key : {"jin", "shanghaihuafei", "zisuhuafei", "wuqi", "lvbaoshi", "isqianghua01",
                                "isqianghua02", "isqianghua03", "isqianghua04", "isqianghua05", "isqianghua06"})
            o << ' ' << key << '=' << eng::storeOf(e).getInt(key, -1);
        return o.str();
    };
    for (const Pressed& p : pressed) {
        SCOPED_TRACE(std::string(p.button) + " / " + p.handler);
        prepare(p.menu);
        const std::string before = state();
        // Also proves that the button can be reached: a lock or panel in front of it would be
        // returned instead.
        ASSERT_EQ(press(p.button, p.menu), p.button);
        const std::string afterPress = state();
        // Without this, a button and a handler that both do nothing would count as equal.
        EXPECT_NE(afterPress, before);  // the press did something

        // Undoes the press by starting over. For "bt01" both ways then go from 100000 to 99500
        // coins; without the reset the second would end lower.
        prepare(p.menu);
        const eng::ClassInfo::Method* byName = zb->classInfo().find(p.handler);
        // Fatal, since the pointer is called next. A name the class does not register ends the
        // test here.
        ASSERT_NE(byName, nullptr);
        (*byName)(*zb);
        EXPECT_EQ(state(), afterPress);
    }

    // Handlers with no button of their own, called by name.
    struct Called {
        const char* handler;
        void (*given)(ZidanButton&);
        bool (*then)(const ZidanButton&, eng::Engine&);
    };
    // Handlers checked by their effect, as there is no press to compare them with. The second
    // entry prepares the new manager, and the third says what must hold right after the call, with
    // no frame in between.
    const Called called[] = {
        {"zhengjia", [](ZidanButton&) {},
         [](const ZidanButton& z, eng::Engine&) { return z.zidanshanghaihuafei == 7; }},
        {"zengjiaziyuan", [](ZidanButton& z) { z.isdirensiwang = true; },
         [](const ZidanButton& z, eng::Engine&) { return z.shadishu == 1 && !z.isdirensiwang; }},
        {"zidan04", [](ZidanButton& z) { z.iszidongshengjidirendengjigoushu = true; },
         [](const ZidanButton& z, eng::Engine&) { return z.direndengji == 2; }},
        {"guaiwudengjisuotishi", [](ZidanButton& z) { z.isguaiwuzidongshengji = true; },
         [](const ZidanButton& z, eng::Engine& en) {
             // Exactly one toast is asked for, and the level must be unchanged: pressing the lock
             // explains and does nothing else.
             const std::vector<std::string> t = toastsOnScreen(en);
             return z.direndengji == 1 && t.size() == 1 && t[0] == "自动升怪中，先关掉自动升吧！";
         }},
        {"shenqingshipin", [](ZidanButton&) {},
         [](const ZidanButton&, eng::Engine& en) { return en.log().contains("申请视频"); }},
        {"shuangbeishijian", [](ZidanButton&) {},
         [](const ZidanButton& z, eng::Engine&) { return z.time4 == 600 && z.time7 == 10; }},
        {"ceshi", [](ZidanButton&) {},
         [](const ZidanButton& z, eng::Engine&) { return z.jinbishu == 100000100 && z.shadishu == 10000; }},
        {"ceshi1", [](ZidanButton&) {},
         [](const ZidanButton& z, eng::Engine&) { return z.zhuanshengcishu1 == 100; }},
        {"JinengGongnengUpdate", [](ZidanButton& z) { z.jinengjinbidianshu = 2; },
         [](const ZidanButton& z, eng::Engine&) { return z.jinengjinbi == 2.0f; }},
        {"wenbenXS", [](ZidanButton& z) { z.jinbishu = 1234; },
         [](const ZidanButton& z, eng::Engine&) { return z.jinbixianshitext->text == "1234"; }},
        {"Zhichizuozhe", [](ZidanButton&) {},
         [](const ZidanButton& z, eng::Engine&) { return z.guankancishu == 1 && z.lvbaoshi == 5900; }},
        {"Chongzhijinengfangfa", [](ZidanButton& z) { z.jinenggongjidianshu = 3, z.yiyongJinengdian = 3; },
         [](const ZidanButton& z, eng::Engine& en) {
             return z.jinenggongjidianshu == 0 && z.yiyongJinengdian == 0 && en.log().contains("申请视频");
         }},
        {"zhuanshengbaocun", [](ZidanButton& z) { z.direndengji = 10; },
         [](const ZidanButton& z, eng::Engine&) { return z.zhuanshengcishu1 == 1 && z.direndengji == 0; }},
        {"zhuanshengxinxi", [](ZidanButton& z) { z.zhuanshengbaoshizhuanhuan = 10; },
         [](const ZidanButton&, eng::Engine& en) {
             bool found = false;
             en.forEachObject([&](eng::GameObject& o) {
                 if (XinXi* x = o.getComponent<XinXi>(); x && x->tex && x->tex->text == "获得宝石+15") found = true;
             });
             return found;
         }},
        {"Zhenshang1000bt", [](ZidanButton& z) { z.direndengji = 1000; },
         [](const ZidanButton& z, eng::Engine& en) { return z.zhenshangcishu1000 == 1 && en.log().contains("lunhui完成"); }},
        {"Zhenshang2000bt", [](ZidanButton& z) { z.direndengji = 2000; },
         [](const ZidanButton& z, eng::Engine& en) { return z.zhenshangcishu2000 == 1 && en.log().contains("lunhui完成"); }},
        {"LunHui", [](ZidanButton& z) { z.guankancishu = 2; },
         [](const ZidanButton& z, eng::Engine& en) {
             return z.lvbaoshi == 3000 + 1000 * z.zhenshangcishu1000 + 2000 * z.zhenshangcishu2000 &&
                    en.log().contains("lunhui完成");
         }},
        // The offline windows' buttons, with nothing away to pay (the offline tests have the sums).
        {"lixiandiaoyong", [](ZidanButton&) {},
         [](const ZidanButton& z, eng::Engine&) { return z.lixianchuangkou->activeSelf(); }},
        {"Lixianshibai1", [](ZidanButton&) {},
         [](const ZidanButton& z, eng::Engine&) { return z.lixianshibai->activeSelf(); }},
        {"Lixianbut", [](ZidanButton& z) { z.lixiandiaoyong(); },
         [](const ZidanButton& z, eng::Engine&) {
             return !z.lixianchuangkou->activeSelf() && !z.KaiShiBUT->activeSelf();
         }},
        {"Lixianbut5", [](ZidanButton& z) { z.lixiandiaoyong(); },
         [](const ZidanButton& z, eng::Engine& en) {
             return !z.lixianchuangkou->activeSelf() && !z.KaiShiBUT->activeSelf() && en.log().contains("申请视频");
         }},
        {"lixianshibaibut", [](ZidanButton& z) { z.Lixianshibai1(); },
         [](const ZidanButton& z, eng::Engine& en) {
             return !z.lixianshibai->activeSelf() && z.KaiShiBUT->activeSelf() && eng::storeOf(en).getInt("jin", -1) == 100;
         }},
        {"tiaozhanboss1", [](ZidanButton&) {},
         [](const ZidanButton&, eng::Engine& en) { return en.find("boss1") != nullptr; }},
        {"silebut1", [](ZidanButton& z) { z.direndengji = 7; },
         [](const ZidanButton& z, eng::Engine& en) {
             // Giving up costs the whole enemy level and stores a health of 1, while the revival
             // below costs one level, 7 to 6, and stores 50.
             return z.direndengji == 0 && eng::storeOf(en).getInt("playhp", 0) == 1 && !z.isguaiwuzidongshengji;
         }},
        {"Fuhuobut", [](ZidanButton& z) { z.direndengji = 7; },
         [](const ZidanButton& z, eng::Engine& en) {
             return z.direndengji == 6 && eng::storeOf(en).getInt("playhp", 0) == 50;
         }},
        {"shangdianfanhuiBut", [](ZidanButton& z) { z.goumai->setActive(true); },
         [](const ZidanButton& z, eng::Engine&) { return !z.goumai->activeSelf(); }},
        // Rewarded videos, with no advertising service here (the advert tests have one).
        {"Init", [](ZidanButton&) {}, [](const ZidanButton&, eng::Engine&) { return !ads::AdService::current(); }},
        {"PlayRewardVideoAd", [](ZidanButton& z) { z.goumai->setActive(true); },
         [](const ZidanButton& z, eng::Engine&) { return !z.goumai->activeSelf(); }},
        {"Shipinpanduan1", [](ZidanButton&) {}, [](const ZidanButton& z, eng::Engine&) { return z.shipinPanduan == 1; }},
        {"Shipinpanduan2", [](ZidanButton&) {}, [](const ZidanButton& z, eng::Engine&) { return z.shipinPanduan == 2; }},
        {"Wubeijiangli", [](ZidanButton&) {}, [](const ZidanButton& z, eng::Engine&) { return z.shipinPanduan == 3; }},
        {"Fuhuojiangli", [](ZidanButton&) {}, [](const ZidanButton& z, eng::Engine&) { return z.shipinPanduan == 4; }},
        {"ChongzhiJineng", [](ZidanButton&) {}, [](const ZidanButton& z, eng::Engine&) { return z.shipinPanduan == 5; }},
        {"Chongzhi1000", [](ZidanButton&) {}, [](const ZidanButton& z, eng::Engine&) { return z.shipinPanduan == 6; }},
        {"Chongzhi2000", [](ZidanButton&) {}, [](const ZidanButton& z, eng::Engine&) { return z.shipinPanduan == 7; }},
        // The pointer follows: a held touch moves the manager's object toward it; a held mouse only notes it.
        {"cumo",
         [](ZidanButton& z) {
             z.engine().input().touches = {{0, eng::TouchPoint::Phase::Moved, {640, 960}}};
         },
         [](const ZidanButton& z, eng::Engine&) {
             // The touch point is kept in screen units, and its place in the world comes from the
             // main camera, with z held at 0.
             const eng::Camera* cam = eng::Camera::main();
             return cam && z.m_screenPos == eng::Vec3{640, 960, 0} && z.m_screenPoSTW.z == 0 &&
                    z.m_screenPoSTW.x == cam->screenToWorld({640, 960}).x;
         }},
        {"shubiao",
         [](ZidanButton& z) {
             z.engine().input().mouseDown[0] = true;
             z.engine().input().mousePosition = {12, 34};
         },
         [](const ZidanButton& z, eng::Engine&) {
             // The mouse press is noted with its position, but the object stays at the origin,
             // unlike with a touch.
             return z.isdianji && z.m_screenPos == eng::Vec3{12, 34, 0} && z.transform().position() == eng::Vec3{};
         }},
    };
    for (const Called& c : called) {
        SCOPED_TRACE(c.handler);
        load();
        // Several rows look for the same text in the log, so what an earlier handler wrote must
        // not answer for a later one.
        e.log().clear();
        // The pointer rows set touches and mouse buttons on the engine, which outlives the scene,
        // so they are cleared for the next row.
        e.input() = {};
        c.given(*zb);
        const eng::ClassInfo::Method* byName = zb->classInfo().find(c.handler);
        ASSERT_NE(byName, nullptr);
        (*byName)(*zb);
        EXPECT_TRUE(c.then(*zb, e));
    }

    // No handler is left out of the checks above.
    for (const auto& [name, method] : zb->classInfo().methods) {
        // Goes through the handlers the class registers and looks for each in the two tables. A
        // newly registered handler fails here by name until it gets a row in one of them.
        bool checked = false;
        for (const Pressed& p : pressed) checked = checked || name == p.handler;
        for (const Called& c : called) checked = checked || name == c.handler;
        EXPECT_TRUE(checked) << name;
    }
}
