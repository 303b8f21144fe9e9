// The HUD as a player touches it: locks take the clicks of the buttons they
// cover, maxed twins stand where their buttons stand, touch targets are big
// enough, the joystick's square stays free, and the bound buttons work.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "scene/GameScene.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ShuaXinXX.h"
#include "JiaoBen/Player.h"
#include "scene/HudCues.h"
#include "platform/ui/Ui.h"
#include "JiaoBen/XinXi.h"
#include "JiaoBen/ZidanButton.h"
#include "tests/GameFixture.h"

namespace {

class HudLayoutTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(load());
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
    std::string text(const std::string& name) {
        eng::GameObject* o = e.findIncludingHidden(name);
        EXPECT_NE(o, nullptr) << name;
        eng::Label* l = o ? o->getComponent<eng::Label>() : nullptr;
        return l ? l->text : "<no label>";
    }
    // The whole numbers a caption states, in order.
    static std::vector<int32_t> numbersIn(const std::string& s) {
        std::vector<int32_t> out;
        for (size_t i = 0; i < s.size();) {
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            out.push_back(std::stoi(s.substr(i, j - i)));
            i = j;
        }
        return out;
    }
    bool toasted(const std::string& t) const {
        bool found = false;
        e.forEachObject([&](eng::GameObject& o) {
            if (XinXi* x = o.getComponent<XinXi>(); x && x->tex && o.activeInHierarchy() && x->tex->text == t)
                found = true;
        });
        return found;
    }
    // One frame long enough for exactly one of the manager's 0.1-second ticks.
    void tick() { e.runFrame(0.11f); }
    static bool overlaps(const eng::Rect& a, const eng::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }

    eng::UiEvents events{e};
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
    // Each advert button chooses its reward kind and plays the video.
    for (const char* name : {"loadRewardVideoVerticalButton", "shuangbeiziyuanbut", "wubei", "fuhuo1bt",
                             "chongzhijinengbt", "chongzhi1000bt", "chongzhi2000bt"})
        EXPECT_EQ(obj(name).getComponent<eng::Button>()->listenerCount(), 2u) << name;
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

// Every number a lock or a price states is the one the game acts on: each is
// read off the screen and played against the rule that decides it.
TEST_F(HudLayoutTest, LockCaptionsAndPricesAgreeWithTheRulesThatDecideThem) {
    events.clickAt(obj("zidongbt"));  // automatic buying off: only presses buy
    ASSERT_FALSE(zb->iszidongshengji);

    // Weapon locks: "转生N次 或支持M次解锁".
    for (const char* lock : {"ziyansuo", "jiguangsuo", "baoliesuo", "xuanfengsuo", "shandiansuo"}) {
        SCOPED_TRACE(lock);
        const std::vector<int32_t> n = numbersIn(text(std::string(lock) + "_caption"));
        ASSERT_EQ(n.size(), 2u);
        struct Case {
            int32_t rebirths, videos;
            bool locked;
        };
        for (const Case& c : {Case{n[0] - 1, n[1] - 1, true}, Case{n[0], 0, false}, Case{0, n[1], false}}) {
            zb->zhuanshengcishu1 = c.rebirths;
            zb->guankancishu = c.videos;
            tick();
            EXPECT_EQ(obj(lock).activeSelf(), c.locked) << c.rebirths << " rebirths, " << c.videos << " videos";
        }
    }

    // Shop lock: "杀敌N", counted while enemies come.
    const std::vector<int32_t> kills = numbersIn(text("shangdiansuo_caption"));
    ASSERT_EQ(kills.size(), 1u);
    events.clickAt(obj("KaiShiBUT"));
    zb->shadishu = kills[0] - 1;
    tick();
    EXPECT_TRUE(obj("shangdiansuo").activeSelf());
    zb->shadishu = kills[0];
    tick();
    EXPECT_FALSE(obj("shangdiansuo").activeSelf());

    // Rebirth: "需要再造N" re-creations take the rebirth locks away.
    zb->zhuanshengcishu1 = 3;
    tick();
    const std::vector<int32_t> need = numbersIn(text("zhuanshengtishitext1"));
    ASSERT_EQ(need.size(), 1u);
    zb->zhuanshengcishu = need[0] - 1;
    tick();
    EXPECT_TRUE(obj("zhuanshengsuo1").activeSelf());
    zb->zhuanshengcishu = need[0];
    tick();
    EXPECT_FALSE(obj("zhuanshengsuo1").activeSelf());
    EXPECT_FALSE(obj("zhuanshengbut").activeSelf());

    // Coin upgrades: "花费:N" buys with N coins and not with one fewer.
    for (auto [button, cost] : {std::pair{"zidan02", "shanghaihuafeitext"}, std::pair{"bt01", "shuaxinhuafeitext"},
                                std::pair{"bt03", "zidanhuafeitext"}}) {
        SCOPED_TRACE(button);
        tick();
        const std::vector<int32_t> price = numbersIn(text(cost));
        ASSERT_EQ(price.size(), 1u);
        zb->jinbishu = price[0] - 1;
        events.clickAt(obj(button));
        EXPECT_EQ(zb->jinbishu, price[0] - 1);
        zb->jinbishu = price[0];
        events.clickAt(obj(button));
        EXPECT_EQ(zb->jinbishu, 0);
    }

    // Enhancements: each row's buttons state a price in gems; a press with
    // that many gems buys a level of the row's weapon and takes the button
    // away, one with fewer is refused; when the row is bought out, none is left.
    events.clickAt(obj("gezhongshengji"));
    tick();
    ASSERT_TRUE(obj("gezhongshengjibt").activeSelf());
    for (int row = 0; row < 6; ++row) {
        const std::string weapon = text("qianghua_row" + std::to_string(row));
        SCOPED_TRACE(weapon);
        std::vector<eng::GameObject*> buttons;
        for (const eng::ObjectRef& c : obj("gezhongshengjibt").children()) {
            const eng::Rect r = c->getComponent<eng::UiRect>()->rect();
            if (c->getComponent<eng::Button>() && r.y == rectOf(("qianghua_row" + std::to_string(row)).c_str()).y &&
                c->name() != "wuqifanhui")
                buttons.push_back(c.get());
        }
        ASSERT_FALSE(buttons.empty());
        for (eng::GameObject* b : buttons) {
            SCOPED_TRACE(b->name());
            ASSERT_TRUE(b->activeSelf());
            const std::vector<int32_t> price = numbersIn(text(b->name() + "_cost"));
            ASSERT_EQ(price.size(), 1u);
            zb->lvbaoshi = price[0] - 1;
            events.clickAt(*b);
            EXPECT_EQ(zb->lvbaoshi, price[0] - 1);
            EXPECT_TRUE(toasted("资源不够！"));
            zb->lvbaoshi = price[0];
            EXPECT_EQ(events.clickAt(*b), b);
            EXPECT_EQ(zb->lvbaoshi, 0);
            EXPECT_TRUE(toasted(weapon + "得到强化！"));
            tick();
            EXPECT_FALSE(b->activeSelf());
        }
    }
}

// Toasts read as a stack: each new strip wholly above the one before, also
// when several come in one frame. Over the field they keep left of the cards
// beside it (the re-creation card's text stays readable) for their whole
// rise; over an open window they are centred and cover none of its content,
// its title and buttons included.
TEST_F(HudLayoutTest, ToastsStackClearOfTheCardsAndOfAnOpenWindowsContent) {
    ShuaXinXX* spawner = ShuaXinXX::shuaxinxinxi();
    ASSERT_NE(spawner, nullptr);
    auto strips = [&] {
        std::vector<eng::Rect> out;  // oldest first
        for (const eng::ObjectRef& c : obj("xinxitanchuang").children()) {
            if (!c->activeSelf() || !c->getComponent<XinXi>()) continue;
            for (const eng::ObjectRef& s : c->children())
                if (s->getComponent<eng::Panel>()) out.push_back(s->getComponent<eng::UiRect>()->rect());
        }
        return out;
    };
    auto checkStack = [&](const std::vector<eng::Rect>& s) {
        for (size_t i = 0; i < s.size(); ++i)
            for (size_t j = i + 1; j < s.size(); ++j) {
                EXPECT_FALSE(overlaps(s[i], s[j])) << i << " and " << j;
                EXPECT_GT(s[j].y, s[i].y) << "the newer lies above";
            }
    };
    const eng::Rect cards[] = {rectOf("zaizaokuang"), rectOf("zhuanshengkuang")};
    spawner->tanchuang("一");
    spawner->tanchuang("二");
    e.runFrame(1.0f / 60);
    spawner->tanchuang("三");
    e.runFrame(0.5f);
    spawner->tanchuang("四");
    for (int i = 0; i < 120; ++i) {  // the rest of their rise
        e.runFrame(1.0f / 60);
        const std::vector<eng::Rect> field = strips();
        if (i == 0) {
            ASSERT_EQ(field.size(), 4u);
            checkStack(field);
        }
        for (const eng::Rect& s : field) {
            EXPECT_NEAR(s.x, 40, 0.5f) << "from the field's left edge";
            EXPECT_GE(s.w, 600) << "room for a message";
            for (const eng::Rect& c : cards) EXPECT_FALSE(overlaps(s, c));
        }
    }

    // Over an open window the stack holds above its content; one that was
    // already up when it opened moves clear of it too.
    e.runFrame(2.1f);  // the old ones are gone
    spawner->tanchuang("零");
    e.runFrame(1.0f / 60);
    events.clickAt(obj("gezhongshengji"));
    tick();
    ASSERT_TRUE(obj("gezhongshengjibt").activeSelf());
    for (const char* t : {"五", "六", "七"}) {
        spawner->tanchuang(t);
        e.runFrame(1.0f / 60);
    }
    std::vector<eng::GameObject*> content;
    std::function<void(eng::GameObject&)> walk = [&](eng::GameObject& o) {
        for (const eng::ObjectRef& c : o.children()) {
            if (!c->activeInHierarchy()) continue;
            const auto* l = c->getComponent<eng::Label>();
            if ((l && !l->text.empty()) || c->getComponent<eng::Button>()) content.push_back(c.get());
            walk(*c.get());
        }
    };
    walk(obj("gezhongshengjibt"));
    EXPECT_GT(content.size(), 20u);
    for (int i = 0; i < 150; ++i) {
        const std::vector<eng::Rect> over = strips();
        if (i == 0) {
            ASSERT_EQ(over.size(), 4u);
            checkStack(std::vector<eng::Rect>(over.begin() + 1, over.end()));
        }
        for (const eng::Rect& s : over)
            for (eng::GameObject* c : content)
                EXPECT_FALSE(overlaps(s, c->getComponent<eng::UiRect>()->rect())) << c->name() << " at " << i;
        e.runFrame(1.0f / 60);
    }
}

// Cues change nothing in the game: a price that cannot be paid now dims its
// button, one that can lights it again; a click that buys flashes its card
// (also while the game's time stands still), one refused does not; the hit
// points warn below 30 % of the whole.
TEST_F(HudLayoutTest, PricesThatCannotBePaidDimPurchasesFlashAndLowHitPointsWarn) {
    scene::HudCues* cues = scene::HudCues::find(e);
    ASSERT_NE(cues, nullptr);
    events.clickAt(obj("zidongbt"));  // automatic buying off: only presses spend
    ASSERT_FALSE(zb->iszidongshengji);
    struct Case {
        const char* button;
        std::function<void(bool)> canPay;  // sets the purse just enough, or one short
    };
    const Case cases[] = {
        {"zidan02", [&](bool ok) { zb->jinbishu = zb->zidanshanghaihuafei - (ok ? 0 : 1); }},
        {"bt01", [&](bool ok) { zb->jinbishu = ShuaXin::shuaxindanli()->shuadihuafei - (ok ? 0 : 1); }},
        {"qianghuabt01", [&](bool ok) { zb->lvbaoshi = ZidanButton::weapon(1).cost - (ok ? 0 : 1); }},
        {"baolieqianghuabt02", [&](bool ok) { zb->lvbaoshi = ZidanButton::weapon(4).cost - (ok ? 0 : 1); }},
        // Wingmen are sold from their level on (re-creations let the level stay).
        {"mailiaojibt",
         [&](bool ok) {
             zb->zhuanshengcishu = 5;
             zb->direndengji = ZidanButton::kWingmanLevel;
             zb->lvbaoshi = ZidanButton::kWingmanPrice - (ok ? 0 : 1);
         }},
        {"mai1_bt", [&](bool ok) { zb->shadishu = ZidanButton::kKillsPerLifeSteal - (ok ? 0 : 1); }},
        {"JinengJiaGongji",
         [&](bool ok) {
             zb->playDengji = 5;
             zb->yiyongJinengdian = ok ? 4 : 5;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        eng::Panel* card = obj(c.button).getComponent<eng::Panel>();
        float brightness[3];
        int i = 0;
        for (bool ok : {false, true, false}) {
            c.canPay(ok);
            e.runFrame(1.0f / 60);
            EXPECT_EQ(cues->dimmed(obj(c.button)), !ok);
            brightness[i++] = card->color.r + card->color.g + card->color.b;
        }
        EXPECT_LT(brightness[0], brightness[1] - 0.2f) << "dimmed";
        EXPECT_FLOAT_EQ(brightness[0], brightness[2]);
    }

    // A refused click does not flash; a purchase does, and fades on real time.
    zb->jinbishu = zb->zidanshanghaihuafei - 1;
    events.clickAt(obj("zidan02"));
    EXPECT_EQ(cues->flashing(obj("zidan02")), 0.0f);
    zb->jinbishu = zb->zidanshanghaihuafei;
    const eng::Color before = obj("zidan02").getComponent<eng::Panel>()->color;
    events.clickAt(obj("zidan02"));
    EXPECT_EQ(zb->jinbishu, 0) << "the click bought";
    EXPECT_GT(cues->flashing(obj("zidan02")), 0.9f);
    e.time().timeScale = 0;
    e.runFrame(1.0f / 60);
    EXPECT_GT(obj("zidan02").getComponent<eng::Panel>()->color.g, before.g) << "brighter";
    e.runFrame(0.5f);
    EXPECT_EQ(cues->flashing(obj("zidan02")), 0.0f);
    e.time().timeScale = 1;

    // Hit points: 29 of 100 warns, 30 does not.
    Player* p = Player::player();
    ASSERT_NE(p, nullptr);
    eng::Label* hp = p->playXuexianshi.get();
    ASSERT_NE(hp, nullptr);
    p->playZongHp = 100;
    for (auto [points, warns] : {std::pair{29, true}, std::pair{30, false}, std::pair{0, true}}) {
        p->playHp = points;
        e.runFrame(1.0f / 60);
        EXPECT_EQ(hp->color.r > 0.9f && hp->color.g < 0.5f, warns) << points;
    }
}
