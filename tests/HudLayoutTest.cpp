// The HUD as a player touches it: locks take the clicks of the buttons they
// cover, maxed twins stand where their buttons stand, touch targets are big
// enough, the joystick's square stays free, and the bound buttons work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "scene/GameScene.h"
#include "JiaoBen/ShuaXin.h"
#include "platform/ui/Ui.h"
#include "JiaoBen/ZidanButton.h"

namespace {

class HudLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene::registerGameScene(e);
        ASSERT_TRUE(e.loadSceneNow(scene::kGameScene));
        zb = ZidanButton::zidanbuttondanli();
        ASSERT_NE(zb, nullptr);
        e.runFrame(1.0f / 60);
    }
    eng::GameObject& obj(const char* name) {
        eng::GameObject* o = e.findIncludingHidden(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    eng::Rect rectOf(const char* name) { return obj(name).getComponent<eng::UiRect>()->rect(); }
    // What a touch at the centre of `name` lands on.
    std::string touched(const char* name) {
        eng::GameObject* hit = events.hitTest(rectOf(name).center());
        return hit ? hit->name() : "(nothing)";
    }
    // Whether a touch at the centre of `name` lands on `owner` or inside it.
    bool takenBy(const char* name, const char* owner) {
        for (eng::GameObject* o = events.hitTest(rectOf(name).center()); o; o = o->parent())
            if (o == &obj(owner)) return true;
        return false;
    }
    static bool overlaps(const eng::Rect& a, const eng::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }

    eng::Engine e;
    eng::UiEvents events{e};
    ZidanButton* zb = nullptr;
};

}  // namespace

TEST_F(HudLayoutTest, LocksTakeTheTouchOfTheButtonTheyCover) {
    struct Case {
        const char* button;
        const char* lock;
        const char* openFirst;  // the menu or window it lives in, if any
    };
    const Case cases[] = {
        {"dianjishengji", "guaiwudengjisuo", nullptr},
        {"shangdianbut", "shangdiansuo", nullptr},
        {"zhuanshengBT", "zhuanshengsuo", nullptr},
        {"zhuanshengBT1", "zhuanshengbut", nullptr},
        {"zhuanshengBT1", "zhuanshengsuo1", nullptr},
        {"shuangbeiziyuanbut", "shuangbeijiangesuo", nullptr},
        {"shuangbeiziyuanbut", "shuangbeisuo", nullptr},
        {"ziyanwuqi", "ziyansuo", "wuqixuanzbt"},
        {"jiguangwuqi", "jiguangsuo", "wuqixuanzbt"},
        {"baoliewuqibt", "baoliesuo", "wuqixuanzbt"},
        {"xuanfengbt", "xuanfengsuo", "wuqixuanzbt"},
        {"Shandian", "shandiansuo", "wuqixuanzbt"},
        {"loadRewardVideoVerticalButton", "zichizuozhesuo", "goumai"},
        {"mofazhenlingqubt", "mofazhensuo", "goumai"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        if (c.openFirst) obj(c.openFirst).setActive(true);
        eng::GameObject& lock = obj(c.lock);
        // Only this lock is shown over the button.
        for (const Case& other : cases)
            if (std::string(other.button) == c.button) obj(other.lock).setActive(false);
        lock.setActive(true);
        EXPECT_EQ(touched(c.button), c.lock);
        lock.setActive(false);
        EXPECT_EQ(touched(c.button), c.button);
        if (c.openFirst) obj(c.openFirst).setActive(false);
    }
}

// What a lock or an open menu covers must not show through it, and a menu
// must leave the bottom bar whole, so none of its captions is cut in half.
TEST_F(HudLayoutTest, LocksAndMenusHideWhatTheyCoverAndMenusLeaveTheBottomBarFree) {
    for (const char* name : {"guaiwudengjisuo", "shangdiansuo", "zhuanshengsuo", "zhuanshengsuo1", "zhuanshengbut",
                             "shuangbeisuo", "shuangbeijiangesuo", "ziyansuo", "jiguangsuo", "baoliesuo",
                             "xuanfengsuo", "shandiansuo", "wuqixuanzbt", "gezhongshengjibt"}) {
        SCOPED_TRACE(name);
        EXPECT_FLOAT_EQ(obj(name).getComponent<eng::Panel>()->color.a, 1.0f);
    }
    const eng::Rect bottom = rectOf("dibulan");
    for (const char* menu : {"wuqixuanzbt", "gezhongshengjibt"}) {
        SCOPED_TRACE(menu);
        const eng::Rect w = rectOf(menu);
        EXPECT_FALSE(overlaps(w, bottom));
        std::vector<eng::GameObject*> stack{&obj(menu)};
        while (!stack.empty()) {
            eng::GameObject* o = stack.back();
            stack.pop_back();
            const eng::Rect r = o->getComponent<eng::UiRect>()->rect();
            EXPECT_TRUE(r.x >= w.x && r.y >= w.y && r.x + r.w <= w.x + w.w && r.y + r.h <= w.y + w.h) << o->name();
            for (const eng::ObjectRef& c : o->children()) stack.push_back(c.get());
        }
    }
}

TEST_F(HudLayoutTest, MaxedTwinsStandWhereTheirButtonsStand) {
    for (auto [button, twin] : {std::pair{"bt01", "b01"}, std::pair{"bt03", "b03"}}) {
        const eng::Rect a = rectOf(button), b = rectOf(twin);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.w, b.w);
        EXPECT_EQ(a.h, b.h);
    }
}

TEST_F(HudLayoutTest, EveryButtonIsABigEnoughTouchTarget) {
    e.forEachObject([&](eng::GameObject& o) {
        if (!o.getComponent<eng::Button>()) return;
        const eng::Rect r = o.getComponent<eng::UiRect>()->rect();
        EXPECT_GE(r.w, 100) << o.name();
        EXPECT_GE(r.h, 100) << o.name();
    });
}

TEST_F(HudLayoutTest, JoystickSquareTakesItsTouchesAndTheMiddleOfTheFieldStaysFree) {
    const eng::Rect joystick{30, 640, 360, 360};
    const eng::Rect middle{400, 700, 340, 400};  // around the craft
    auto underScrollView = [](const eng::GameObject* o) {
        for (; o; o = o->parent())
            if (o->getComponent<eng::ScrollView>()) return true;
        return false;
    };
    e.forEachObject([&](eng::GameObject& o) {
        auto* g = o.getComponent<eng::Graphic>();
        if (!g || !o.activeInHierarchy() || underScrollView(&o)) return;
        const eng::Rect r = o.getComponent<eng::UiRect>()->rect();
        // Nothing takes the touches meant for the stick.
        if (g->raycastTarget) {
            EXPECT_FALSE(overlaps(r, joystick)) << o.name();
        }
        EXPECT_FALSE(overlaps(r, middle)) << o.name();
    });
}

TEST_F(HudLayoutTest, BoundButtonsCallTheirHandlers) {
    EXPECT_EQ(events.clickAt(obj("zidongbt")), &obj("zidongbt"));
    EXPECT_FALSE(zb->iszidongshengji);
    events.clickAt(obj("wuqixuanz"));
    EXPECT_EQ(zb->anniu, 1);
    events.clickAt(obj("KaiShiBUT"));
    EXPECT_TRUE(ShuaXin::shuaxindanli()->isBoss);
    EXPECT_FALSE(obj("KaiShiBUT").activeSelf());
    zb->jinbishu = 0;
    events.clickAt(obj("zidan02"));
    EXPECT_EQ(zb->zidanshanghaihuafei, 4);
    // Panels of features still to come carry no behaviour yet.
    for (const char* name : {"silebut1", "fuhuo1bt", "tiaozhanboss1"})
        EXPECT_EQ(obj(name).getComponent<eng::Button>()->listenerCount(), 0u) << name;
    // Advert buttons wait for their videos.
    for (const char* name : {"loadRewardVideoVerticalButton", "chongzhijinengbt", "chongzhi1000bt", "chongzhi2000bt"})
        EXPECT_EQ(obj(name).getComponent<eng::Button>()->listenerCount(), 0u) << name;
}

// The shop, the skills and reincarnation: while one is open a touch anywhere
// below the top bar but on its window lands on its backdrop, every button of
// the window is on screen and takes its own touch, and the top bar stays
// uncovered.
TEST_F(HudLayoutTest, PanelsBlockTheHudBelowAndTheirButtonsTakeTheirTouches) {
    struct Case {
        const char* panel;
        std::vector<const char*> buttons;
    };
    const Case cases[] = {
        {"goumai", {"mailiaojibt", "qianghualiaojibt", "mofazhenlingqubt", "loadRewardVideoVerticalButton",
                    "mai1_bt", "mai2", "shangdianfanhuiBut"}},
        {"jinengmianbanwuti", {"Jinengjiajinbi", "Jinengjiashaguai", "Jinengjiabaoshi", "JinengjiaXixue",
                               "JinengBaoliuZhuansheng", "JinengBaoliuSiwang", "JinengZengjiaJingyan",
                               "JinengJiaGongji", "chongzhijinengbt", "JinengFanhui"}},
        {"zhenshang1000mianban", {"chongzhi1000bt", "chongzhi2000bt", "Zhenshangfanhuibt"}},
    };
    obj("mofazhensuo").setActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        obj(c.panel).setActive(true);
        for (const char* below : {"zidan02", "bt01", "dianjishengji", "wuqixuanz", "Jineng", "zhuanshengBT",
                                  "tiaozhanboss1", "shuangbeiziyuanbut"})
            EXPECT_TRUE(takenBy(below, c.panel)) << below << " went to " << touched(below);
        EXPECT_FALSE(overlaps(rectOf(c.panel), rectOf("dingbulan")));
        const eng::Rect screen{0, 0, eng::kCanvasWidth, eng::kCanvasHeight};
        for (const char* b : c.buttons) {
            const eng::Rect r = rectOf(b);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.w && r.y + r.h <= screen.h) << b;
            EXPECT_EQ(touched(b), b);
        }
        obj(c.panel).setActive(false);
    }
}

TEST_F(HudLayoutTest, ShopSkillAndReincarnationButtonsCallTheirHandlers) {
    events.clickAt(obj("KaiShiBUT"));
    zb->shadishu = 10;
    e.runFrame(0.2f);
    EXPECT_EQ(events.clickAt(obj("shangdianbut")), &obj("shangdianbut"));
    EXPECT_TRUE(obj("goumai").activeInHierarchy());
    EXPECT_EQ(e.time().timeScale, 0.0f);
    events.clickAt(obj("shangdianfanhuiBut"));
    EXPECT_FALSE(obj("goumai").activeInHierarchy());
    EXPECT_EQ(e.time().timeScale, 1.0f);

    events.clickAt(obj("Jineng"));
    EXPECT_TRUE(obj("jinengmianbanwuti").activeInHierarchy());
    zb->zongJinengdian = 1;
    events.clickAt(obj("JinengJiaGongji"));
    EXPECT_EQ(zb->jinenggongjidianshu, 1);
    events.clickAt(obj("JinengFanhui"));
    EXPECT_FALSE(obj("jinengmianbanwuti").activeInHierarchy());

    zb->direndengji = 1000;
    events.clickAt(obj("Zhenshangmianban1000BT"));
    EXPECT_TRUE(obj("zhenshang1000mianban").activeInHierarchy());
    events.clickAt(obj("Zhenshangfanhuibt"));
    EXPECT_FALSE(obj("zhenshang1000mianban").activeInHierarchy());
}
