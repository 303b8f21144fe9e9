// The HUD half of the game scene: "Canvas" with the manager, the bars, the
// upgrade and level controls, the locks, the weapon menus, the windows of
// the shop, skills, reincarnation, offline earnings and death, and the toast
// spawner. Every object a manager field points at carries the field's name;
// a button without a field is named after its handler.
//
// Locks are later siblings of the buttons they lock and cover them, so a
// click on a locked button is taken by the lock.
#include <functional>
#include <string>

#include "scene/BossShow.h"
#include "scene/GameScene.h"
#include "scene/HudCues.h"
#include "scene/HudTuning.h"
#include "scene/RunRecap.h"
#include "scene/ToastStack.h"
#include "scene/UiKit.h"
#include "JiaoBen/LiXian.h"
#include "JiaoBen/SheZhi.h"
#include "JiaoBen/ShuaXinXX.h"
#include "platform/ui/Ui.h"
#include "JiaoBen/XinXi.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButton.h"

namespace scene {

namespace {

using namespace eng;
using namespace scene::hud;
using namespace scene::ui;

// A handler of the manager bound as the scene's own listener. A click that
// spends flashes its card and sounds a purchase; one that only told a toast, a refusal.
void bind(const ButtonNode& b, ZidanButton& zb, void (ZidanButton::*handler)()) {
    // The listener keeps a Ref and tests it on each click, so a click that finds no manager does
    // nothing. The card is held as an ObjectRef for the same reason and tested again before the
    // flash.
    Ref<ZidanButton> target(&zb);
    ObjectRef card(b.node.obj);
    b.button->bindInScene([target, handler, card] {
        ZidanButton* m = target.get();
        if (!m) return;
        // Handlers return nothing, so the outcome is read from the difference they make: the purse
        // and the toast count must both be taken before the call.
        const Purse before = Purse::of(*m);
        const int toasts = yinxiao::tishiShu();
        (m->*handler)();
        // Spending is tested first. A handler that both spends and raises a toast sounds a
        // purchase, not a refusal; one that does neither gets no sound and no flash here.
        const bool spent = Purse::of(*m).spentSince(before);
        if (spent) yinxiao::bofang(yinxiao::Goumai);
        else if (yinxiao::tishiShu() > toasts) yinxiao::bofang(yinxiao::Jujue);  // it only said why not
        // The cues are optional: without them the purchase still sounds and only the flash is
        // dropped.
        if (HudCues* cues = HudCues::find(m->engine()); cues && card && spent)
            cues->flash(*card.get());
    });
}

// A lock covering `over`, with a line saying what unlocks it.
Node lock(Engine& e, const Node& parent, const std::string& name, Rect over, const std::string& why,
          float size = kFontTiny) {
    // A lock starts shown. A caller whose button should be usable from the start has to hide the
    // lock itself, as buildUnderTopBar does. It must also be created after the button it covers.
    Node n = panel(e, parent, name, over, kLockBg, true, kLockEdge);
    // The caption's rect starts from over.x and over.y, not from zero: a child's rect is given in
    // the same coordinates as its parent's. The pad is taken off both sides, hence twice from the
    // width.
    label(e, n, name + "_caption", {over.x + kLockCaptionPad, over.y, over.w - 2 * kLockCaptionPad, over.h}, why, size, kDim);
    return n;
}

// A lock that answers a press with `handler` (a hint of what it waits for);
// it keeps the lock's look, pressed or not.
Node explainingLock(Engine& e, const Node& parent, const std::string& name, Rect over, ZidanButton& zb,
                    void (ZidanButton::*handler)()) {
    // Made as an element with a button rather than through lock(), because it has to run a
    // handler. It adds no caption, so the caller puts its own labels on the returned node.
    Node n = element(e, parent, name, over);
    auto& b = addButton(*n.obj, kLockBg, kCorner, {kLockEdge, kEdge});
    b.showsPress = false;
    Ref<ZidanButton> target(&zb);
    // Bound directly and not through bind(), so a press on the lock is never judged as a purchase
    // or a refusal and does not flash a card.
    b.bindInScene([target, handler] {
        if (ZidanButton* m = target.get()) (m->*handler)();
    });
    return n;
}

// Places one of several equal boxes: the size is shared and only the corner changes.
Rect at(float x, float y, Vec2 size) { return {x, y, size.x, size.y}; }
// Places a strip inside a card, measured down from the card's upper edge, as y grows upwards. For
// a card at y 100 with height 80, a strip with top 10 and h 20 gets y = 100 + 80 - 10 - 20 = 150,
// so it ends at 170, 10 below the edge at 180.
Rect inset(Rect r, Strip s) { return {r.x + kStripPad, r.y + r.h - s.top - s.h, r.w - 2 * kStripPad, s.h}; }
// A rect of a row whose y is measured from the row's.
Rect inRow(Rect r, float rowY) { return {r.x, rowY + r.y, r.w, r.h}; }

// ---------------------------------------------------------------- parts of the screen

void buildTopBar(Engine& e, const Node& canvas, ZidanButton& zb) {
    Node bar = panel(e, canvas, "dingbulan", kTopBar, kBarBg);

    // Builds a resource box and stores its value label in the manager's field through the `field`
    // reference. The caption has a fixed width and the value takes what is left. With a box 160
    // wide, a caption of 40 and a pad of 8, the value starts 48 in and is 104 wide, which leaves 8
    // at the right edge.
    auto chip = [&](const char* name, Rect r, const char* caption, Color c, Ref<Label>& field,
                    const char* fieldName) {
        Node n = panel(e, bar, name, r, kCardBg);
        label(e, n, std::string(name) + "_caption", {r.x + kChipPad, r.y, kChipCaptionW, r.h}, caption, kFontTiny, kDim);
        field = label(e, n, fieldName, {r.x + kChipCaptionW + kChipPad, r.y, r.w - kChipCaptionW - 2 * kChipPad, r.h}, "0",
                      kFontValue, c, TextAlign::Left, true);
    };
    chip("jinbikuang", kCoinChip, "金币", kGold, zb.jinbixianshitext, "jinbixianshitext");
    chip("baoshikuang", kGemChip, "宝石", kGem, zb.lvbaoshitextext, "lvbaoshitextext");
    chip("shadikuang", kKillChip, "杀敌", kKill, zb.shadixianshitext, "shadixianshitext");

    label(e, bar, "dengji_caption", {kLevelBox.x, kLevelBox.y, kLevelCaptionW, kLevelBox.h}, "等级", kFontTiny, kDim);
    zb.playdengjiTEXT = label(e, bar, "playdengjiTEXT", {kLevelBox.x + kLevelCaptionW, kLevelBox.y, kLevelValueW, kLevelBox.h}, "0",
                              kFontTitle, kCyan, TextAlign::Left, true);
    Node track = panel(e, bar, "jingyantiao_track", kExpTrack, kBarTrack);
    {
        // The fill has the same rect as its track and is its child, so it lies exactly over it.
        // Progress is shown through fillAmount, not by changing the rect, and starts at 0.
        Node fill = element(e, track, "jingyantiao", kExpTrack);
        auto& img = fill.obj->addComponent<Image>();
        img.color = kBarFill;
        // Half the height rounds the ends of the bar fully.
        img.cornerRadius = kExpTrack.h / 2;
        img.raycastTarget = false;
        img.fillAmount = 0;
        zb.jingyantiao = &img;
    }
    // Right-aligned, while the number after it is left-aligned, so that the two read as one text,
    // such as 资源×1, whatever the length of the number.
    label(e, bar, "ziyuanbeishu_caption", {kMultiplierBox.x, kMultiplierBox.y, kMultiplierCaptionW, kMultiplierBox.h}, "资源×",
          kFontTiny, kDim, TextAlign::Right);
    zb.ziyuanbeishuxianshi =
        label(e, bar, "ziyuanbeishuxianshi", {kMultiplierBox.x + kMultiplierValueX, kMultiplierBox.y, kMultiplierValueW, kMultiplierBox.h}, "1",
              kFontTitle, kGold, TextAlign::Left, true);
    zb.shuangbeixianshi =
        label(e, bar, "shuangbeixianshi", {kMultiplierBox.x + kMultiplierTimeX, kMultiplierBox.y, kMultiplierTimeW, kMultiplierBox.h}, "0秒",
              kFontSmall, kDim, TextAlign::Left);

    label(e, bar, "zhenshang_caption", {kBonusBox.x, kBonusBox.y, kBonusCaptionW, kBonusBox.h}, "额外伤害", kFontTiny, kDim);
    zb.zhenshangText = label(e, bar, "zhenshangText", {kBonusBox.x + kBonusValueX, kBonusBox.y, kBonusBox.w - kBonusValueX, kBonusBox.h},
                             "0", kFontSmall, kKill, TextAlign::Left, true);
    zb.meimiaobaoshitext = label(e, bar, "meimiaobaoshitext", kGemsThisRunBox, "本次累计获得：0", kFontSmall, kGem,
                                 TextAlign::Right);
}

// Builds the boss challenge button and the resource multiplier button with its two locks. All of
// these are children of the canvas and not of the window layer, so open windows lie over them.
void buildUnderTopBar(Engine& e, const Node& canvas, ZidanButton& zb) {
    bind(captioned(e, canvas, "tiaozhanboss1", kBossButton, kRed, "挑战BOSS", kFont), zb, &ZidanButton::tiaozhanboss1);

    // This button gets no handler here. Its field is one of those bindAdvertSetters walks through,
    // which binds the choice of reward once all the builders have run.
    ButtonNode mult = button(e, canvas, "shuangbeiziyuanbut", kMultiplierButton, kOrange);
    label(e, mult.node, "shuangbeiziyuanbut_caption", inset(kMultiplierButton, kMultiplierVideoLine), "看视频", kFontTiny, kText);
    label(e, mult.node, "shuangbeiziyuanbut_caption1", inset(kMultiplierButton, kMultiplierLine), "资源翻倍", kFont, kText,
          TextAlign::Center, true);
    zb.shuangbeiziyuanbut = mult.button;
    // Two locks share the button's rect: this one has a fixed text, the next one a label for a
    // count. Both start hidden, so the button can be pressed at first, and the button is free only
    // while both are hidden. The second is the later sibling and covers the first if both are
    // shown.
    zb.shuangbeisuo = lock(e, canvas, "shuangbeisuo", kMultiplierButton, "剩余时间已满").obj;
    zb.shuangbeisuo->setActive(false);
    Node cool = lock(e, canvas, "shuangbeijiangesuo", kMultiplierButton, "");
    zb.shuangbeijiangesuotext =
        label(e, cool, "shuangbeijiangesuotext", kMultiplierButton, "0.0", kFontTitle, kDim, TextAlign::Center, true);
    zb.shuangbeijiangesuo = cool.obj;
    cool.obj->setActive(false);
}

// Builds two cards with the same layout, one for 再造 and one for 转生. The field and handler names of
// the second are those of the first with a 1 added, so zhuanshengBT belongs to 再造 and
// zhuanshengBT1 to 转生; mixing them up compiles without complaint.
void buildRightColumn(Engine& e, const Node& canvas, ZidanButton& zb) {
    Node card = panel(e, canvas, "zaizaokuang", kRecreationCard, kCardBg);
    label(e, card, "zaizao_caption", {kRecreationTitle.x, kRecreationTitle.y, kCardTitleW, kRecreationTitle.h}, "再造",
          kFont, kText, TextAlign::Left, true);
    // The count takes the title line's width after the caption, less a pad, and is right-aligned,
    // so a longer number grows towards the caption.
    zb.zhuanshengxianshitext =
        label(e, card, "zhuanshengxianshitext",
              {kRecreationTitle.x + kCardTitleW, kRecreationTitle.y, kRecreationTitle.w - kCardTitleW - kCardCountPad,
               kRecreationTitle.h}, "0",
              kFontTitle, kCyan, TextAlign::Right, true);
    zb.zhuanshengtishitext =
        label(e, card, "zhuanshengtishitext", kRecreationGoal, "需要打败10级怪物", kFontTiny, kDim, TextAlign::Left);
    zb.xuyaojinbitext =
        label(e, card, "xuyaojinbitext", kRecreationCoins, "需要金币:1", kFontTiny, kGold, TextAlign::Left);
    zb.xuyaobaoshitext =
        label(e, card, "xuyaobaoshitext", kRecreationGems, "需要宝石:100", kFontTiny, kGem, TextAlign::Left);
    bind(captioned(e, card, "zhuanshengBT", kRecreationButton, kPurple, "再造", kFontTitle), zb,
         &ZidanButton::zhuanshengBT);
    // Left shown, unlike the multiplier's locks: the button below cannot be reached until this
    // object is hidden. It is a child of the card, as the button is, so it covers the button only
    // by being made after it.
    zb.zhuanshengsuo = lock(e, card, "zhuanshengsuo", kRecreationButton, "打败目标怪物\n后可再造").obj;

    Node reb = panel(e, canvas, "zhuanshengkuang", kRebirthCard, kCardBg);
    label(e, reb, "zhuansheng_caption", {kRebirthTitle.x, kRebirthTitle.y, kCardTitleW, kRebirthTitle.h}, "转生", kFont,
          kText, TextAlign::Left, true);
    zb.zhuanshengxianshitext1 = label(e, reb, "zhuanshengxianshitext1",
                                      {kRebirthTitle.x + kCardTitleW, kRebirthTitle.y,
                                       kRebirthTitle.w - kCardTitleW - kCardCountPad, kRebirthTitle.h},
                                      "0", kFontTitle, kCyan, TextAlign::Right, true);
    zb.zhuanshengtishitext1 =
        label(e, reb, "zhuanshengtishitext1", kRebirthNeed, "需要再造2", kFontTiny, kDim, TextAlign::Left);
    bind(captioned(e, reb, "zhuanshengBT1", kRebirthButton, kPurple, "转生", kFontTitle), zb,
         &ZidanButton::zhuanshengBT1);
    // Two separate locks lie over the rebirth button with the same rect and text, and both start
    // shown. Hiding one changes nothing the player can see or press; the button is reached only
    // when both zhuanshengsuo1 and zhuanshengbut are hidden.
    zb.zhuanshengsuo1 = lock(e, reb, "zhuanshengsuo1", kRebirthButton, "再造次数不够").obj;
    zb.zhuanshengbut = lock(e, reb, "zhuanshengbut", kRebirthButton, "再造次数不够").obj;
}

// The button's object, not only its handler, goes to the manager, so that the whole button with
// its caption can be shown or hidden through the KaiShiBUT field.
void buildStartButton(Engine& e, const Node& canvas, ZidanButton& zb) {
    ButtonNode b = captioned(e, canvas, "KaiShiBUT", kStartButton, kGreen, "开始游戏", kFontValue);
    bind(b, zb, &ZidanButton::kaishiBUT);
    zb.KaiShiBUT = b.node.obj;
}

// Shown by the boss as it comes; under the windows, over the field.
void buildBossBanner(Engine& e, const Node& canvas) {
    // BossEntrance looks this object up by the name "bossdengchang", so the name has to match the
    // one in scene/BossShow.cpp; otherwise no banner is shown and nothing reports it.
    Node n = panel(e, canvas, "bossdengchang", kBossBanner, kBossBannerBg, false, kBossBannerEdge);
    // Both references are set here, before any show. The first show records the colours of the
    // face and the text as the full ones, so the colours given in this function are those the
    // banner fades up to.
    auto& banner = n.obj->addComponent<BossBanner>();
    banner.face = n.obj->getComponent<Panel>();
    banner.text = label(e, n, "bossdengchang_text", kBossBanner, "", kFontBossBanner, kBossBannerText,
                        TextAlign::Center, true);
    n.obj->setActive(false);
}

// An upgrade card: title, value and cost; the maxed twin takes its place.
ObjectRef upgradeCard(Engine& e, const Node& bar, ZidanButton& zb, const char* name, Rect r, const char* title,
                 Ref<Label>& value, const char* valueName, const char* valueText, Ref<Label>& cost,
                 const char* costName, const char* costText, void (ZidanButton::*handler)()) {
    // The value and cost labels are handed back through the references, the card through the
    // return value. The three texts are strips inset from the same rect, so moving or resizing the
    // card carries them along.
    ButtonNode b = button(e, bar, name, r, kBlue);
    label(e, b.node, std::string(name) + "_caption", inset(r, kUpgradeTitle), title, kFont, kText, TextAlign::Center, true);
    value = label(e, b.node, valueName, inset(r, kUpgradeValue), valueText, kFontSmall, kCyan);
    cost = label(e, b.node, costName, inset(r, kUpgradeCost), costText, kFontSmall, kGold, TextAlign::Center, true);
    bind(b, zb, handler);
    return b.node.obj;
}

// The card shown in place of an upgrade at its cap. It takes the same rect as the upgrade card,
// starts hidden and has no handler, so pressing it buys nothing.
ObjectRef maxedTwin(Engine& e, const Node& bar, const char* name, Rect r, const char* title) {
    Node n = panel(e, bar, name, r, kMaxedBg, true);
    label(e, n, std::string(name) + "_caption", r, std::string(title) + "\n已满级", kFont, kDim);
    n.obj->setActive(false);
    return n.obj;
}

// Builds the bar along the bottom: the upgrade cards, the enemy level controls, the two automatic
// switches and the row of menu buttons. Everything here is a child of one panel, so the order of
// creation decides what covers what: a lock or a maxed twin has to follow its button.
void buildBottomBar(Engine& e, const Node& canvas, ZidanButton& zb) {
    Node bar = panel(e, canvas, "dibulan", kBottomBar, kBarBg);

    // The returned card is dropped: this upgrade has no maxed twin to swap with, so the manager
    // gets only its two labels.
    upgradeCard(e, bar, zb, "zidan02", kDamageButton, "攻击", zb.gongjilitext, "gongjilitext", "伤害:2.00",
                zb.shanghaihuafeitext, "shanghaihuafeitext", "花费:4", &ZidanButton::zidan02);
    // The card and its twin go into a pair of fields, bt01 with b01 here and bt03 with b03 below.
    // Both calls of a pair must be given the same rect, or the card would jump when one replaces
    // the other.
    zb.bt01 = upgradeCard(e, bar, zb, "bt01", kSpawnButton, "刷怪速度", zb.shuaxinsudutext, "shuaxinsudutext", "速度:0.2",
                zb.shuaxinhuafeitext, "shuaxinhuafeitext", "花费:500", &ZidanButton::zidan01);
    zb.b01 = maxedTwin(e, bar, "b01", kSpawnButton, "刷怪速度");
    zb.bt03 = upgradeCard(e, bar, zb, "bt03", kFireButton, "射速", zb.fashesudutext, "fashesudutext", "速度:0.5",
                zb.zidanhuafeitext, "zidanhuafeitext", "花费:10", &ZidanButton::zidan03);
    zb.b03 = maxedTwin(e, bar, "b03", kFireButton, "射速");

    // Level down has no lock, while level up below is covered by one that can be shown over it.
    // The number between the two buttons is a plain label and takes no handler.
    bind(captioned(e, bar, "zidan05", kLevelDownButton, kBlue, "降级", kFontTitle), zb, &ZidanButton::zidan05);
    Node lv = panel(e, bar, "direndengjikuang", kEnemyLevelBox, kCardBg);
    label(e, lv, "direndengji_caption", inset(kEnemyLevelBox, kEnemyLevelCaption), "怪物等级", kFontTiny, kDim);
    zb.direndengjiText = label(e, lv, "direndengjiText", inset(kEnemyLevelBox, kEnemyLevelValue), "1", kFontEnemyLevel, kKill,
                               TextAlign::Center, true);
    bind(captioned(e, bar, "dianjishengji", kLevelUpButton, kBlue, "升级", kFontTitle), zb,
         &ZidanButton::dianjishengji);
    // While locked it shows the seconds of its count.
    Node lvLock = explainingLock(e, bar, "guaiwudengjisuo", kLevelUpButton, zb, &ZidanButton::guaiwudengjisuotishi);
    // Both labels are children of the lock, so they appear and vanish with it. They use strips of
    // the level-up button's rect, which is also the lock's own rect.
    label(e, lvLock, "guaiwudengjisuo_caption1", inset(kLevelUpButton, kLevelLockCaption), "升级", kFontSmall, kDim);
    zb.dengjisuotext = label(e, lvLock, "dengjisuotext", inset(kLevelUpButton, kLevelLockCount), "0", kFontTitle, kDim,
                             TextAlign::Center, true);
    zb.guaiwudengjisuo = lvLock.obj;
    // Hidden last, once its labels exist, so levelling up is possible at the start.
    lvLock.obj->setActive(false);

    // The switch's caption is also its state display: the label is kept in a manager field so that
    // the text can follow the setting. The text given here is the starting one. The zidongbt
    // switch below works in the same way.
    ButtonNode rise = button(e, bar, "guaiwuzidongshengjibt", kAutoRiseButton, kPurple);
    zb.guaiwuzidongshengjitext = label(e, rise.node, "guaiwuzidongshengjitext", kAutoRiseButton, "自动升:开",
                                       kFontSmall, kText, TextAlign::Center, true);
    bind(rise, zb, &ZidanButton::guaiwuzidongshengjibt);
    ButtonNode buy = button(e, bar, "zidongbt", kAutoBuyButton, kGreen);
    zb.zidongtext = label(e, buy.node, "zidongtext", {kAutoBuyButton.x + kAutoBuyCaptionPad, kAutoBuyButton.y,
                                                      kAutoBuyButton.w - 2 * kAutoBuyCaptionPad, kAutoBuyButton.h},
                          "自动升级:开", kFontAutoBuy, kText, TextAlign::Center, true);
    bind(buy, zb, &ZidanButton::zidongbt);
    // For this switch the object is kept too, so that the button as a whole can be shown or
    // hidden.
    zb.zidongbut = buy.node.obj;

    // Gives the rect of button i in the menu row, counted from 0 at the left. With a width of 90
    // and a gap of 10, button 2 starts 2 * (90 + 10) = 200 to the right of the first. The buttons
    // below use 0 to 4.
    auto menuRect = [](int i) {
        return Rect{kMenuRowX + static_cast<float>(i) * (kMenuButtonW + kMenuButtonGap), kMenuRowY, kMenuButtonW,
                    kMenuRowH};
    };
    bind(captioned(e, bar, "wuqixuanz", menuRect(0), kBlue, "武器"), zb, &ZidanButton::wuqixuanz);
    bind(captioned(e, bar, "gezhongshengji", menuRect(1), kBlue, "强化"), zb, &ZidanButton::gezhongshengji);
    bind(captioned(e, bar, "shangdianbut", menuRect(2), kGreen, "商店"), zb, &ZidanButton::shangdianbut);
    // The lock uses menuRect(2) as the shop button does, so the two indices have to change
    // together. It starts shown, and its text takes the number of kills from kShopKills, the
    // manager's constant.
    zb.shangdiansuo = lock(e, bar, "shangdiansuo", menuRect(2), "开始后\n杀敌" + std::to_string(ZidanButton::kShopKills) + "\n解锁").obj;
    bind(captioned(e, bar, "Jineng", menuRect(3), kPurple, "技能"), zb, &ZidanButton::Jineng);
    bind(captioned(e, bar, "Zhenshangmianban1000BT", menuRect(4), kRed, "轮回"), zb,
         &ZidanButton::Zhenshangmianban1000BT);
}

// Makes a titled window that starts hidden. The two weapon menus are shown and hidden as they are;
// a window inside a backdrop is made active again by its builder, since there the backdrop is what
// gets switched.
Node window(Engine& e, const Node& parent, const char* name, Rect r, const char* title) {
    Node w = panel(e, parent, name, r, kWindowBg, true, kWindowEdge);
    label(e, w, std::string(name) + "_title", {r.x + kWindowTitlePad, r.y + r.h - kWindowTitleTop, r.w - 2 * kWindowTitlePad, kWindowTitleH}, title, kFontTitle, kText,
          TextAlign::Center, true);
    w.obj->setActive(false);
    return w;
}

// Builds the menu that picks a weapon, from a table with one entry for each button. Names,
// rebirths and videos come from the manager's weapon table, so the lock texts follow the numbers
// kept there.
void buildWeaponChoice(Engine& e, const Node& layer, ZidanButton& zb) {
    Node w = window(e, layer, "wuqixuanzbt", kMenuWindow, "选择武器");
    struct Choice {
        const char* name;
        int32_t weapon;
        void (ZidanButton::*handler)();
        const char* lockName;
        ObjectRef* lockField;
    };
    // The order of the entries is the order on the screen and differs from the weapon numbers:
    // weapon 3 comes second and weapon 2 third. Look a weapon up by its `weapon` number, never by
    // its place in this list.
    const Choice choices[6] = {
        {"putongwuqi", 1, &ZidanButton::putongwuqi, nullptr, nullptr},
        {"ziyanwuqi", 3, &ZidanButton::ziyanwuqi, "ziyansuo", &zb.ziyansuo},
        {"jiguangwuqi", 2, &ZidanButton::jiguangwuqi, "jiguangsuo", &zb.jiguangsuo},
        {"baoliewuqibt", 4, &ZidanButton::baoliewuqibt, "baoliesuo", &zb.baoliesuo},
        {"xuanfengbt", 5, &ZidanButton::xuanfengbt, "xuanfengsuo", &zb.xuanfengsuo},
        {"Shandian", 6, &ZidanButton::Shandian, "shandiansuo", &zb.shandiansuo},
    };
    for (int i = 0; i < 6; ++i) {
        const Choice& c = choices[i];
        const ZidanButton::Weapon& k = ZidanButton::weapon(c.weapon);
        // Fills two columns row by row: entry 3, baoliewuqibt, gets column 3 % 2 = 1 and row 3 / 2
        // = 1. The loop runs to 6, so the position tables need two columns and three rows.
        const Rect r = at(kChoiceColX[i % 2], kChoiceRowY[i / 2], kChoiceSize);
        bind(captioned(e, w, c.name, r, kBlue, k.name, kFontTitle), zb, c.handler);
        // The first weapon has no lock, and its null lockField must not be written through. For
        // the others the lock is made after the button, in the same rect, and starts shown.
        if (!c.lockName) continue;
        *c.lockField = lock(e, w, c.lockName, r,
                            std::string(k.name) + "\n转生" + std::to_string(k.rebirths) + "次\n或支持" +
                                std::to_string(k.videos) + "次解锁",
                            kFontSmall)
                           .obj;
    }
    // The enhancement menu has a button with this same name and handler, so a search for
    // "wuqifanhui" by name alone does not say which of the two is meant.
    bind(captioned(e, w, "wuqifanhui", kChoiceBack, kGrey, "返回", kFontTitle), zb, &ZidanButton::wuqifanhui);
    zb.wuqixuanzbt = w.obj;
}

// Builds the enhancement menu: one row for each weapon with its name and up to three buttons. The
// buttons' objects go to the manager's fields, so that each can be shown or hidden separately.
void buildEnhancements(Engine& e, const Node& layer, ZidanButton& zb) {
    Node w = window(e, layer, "gezhongshengjibt", kMenuWindow, "武器强化");
    struct Row {
        int32_t weapon;
        void (ZidanButton::*handler)();
        const char* names[3];
        ObjectRef* fields[3];
    };
    // The number in a handler's name is not always the weapon's number: qianghua003 serves weapon
    // 2 and qianghua002 weapon 3. The names and the fields of a row are parallel, so an entry that
    // is null in one has to be null in the other.
    const Row rows[6] = {
        {1, &ZidanButton::qianghua001, {"qianghuabt01", "qianghuabt001", "qianghuabt002"},
         {&zb.qianghuabt01, &zb.qianghuabt001, &zb.qianghuabt002}},
        {2, &ZidanButton::qianghua003, {"jiguangqianghuabt01", "jiguangqianghuabt02", nullptr},
         {&zb.jiguangqianghuabt01, &zb.jiguangqianghuabt02, nullptr}},
        {3, &ZidanButton::qianghua002, {"ziyanqianghua01bt", "ziyanqianghua02bt", "ziyanqianghua03bt"},
         {&zb.ziyanqianghua01bt, &zb.ziyanqianghua02bt, &zb.ziyanqianghua03bt}},
        {4, &ZidanButton::qianghua004,
         {"baolieqianghuabt01", "baolieqianghuabt02", "baolieqianghuabt03"},
         {&zb.baolieqianghuabt01, &zb.baolieqianghuabt02, &zb.baolieqianghuabt03}},
        {5, &ZidanButton::qianghua005,
         {"xuanfengqianghuabt01", "xuanfengqianghuabt02", "xuanfengqianghuabt03"},
         {&zb.xuanfengqianghuabt01, &zb.xuanfengqianghuabt02, &zb.xuanfengqianghuabt03}},
        {6, &ZidanButton::Qianghua006,
         {"shandianqianghuabt01", "shandianqianghuabt02", "shandianqianghuabt03"},
         {&zb.shandianqianghuabt01, &zb.shandianqianghuabt02, &zb.shandianqianghuabt03}},
    };
    for (int i = 0; i < 6; ++i) {
        const Row& row = rows[i];
        const ZidanButton::Weapon& weapon = ZidanButton::weapon(row.weapon);
        // Rows go downwards from the top one, so the step is subtracted: with a top at 700 and a
        // step of 90, row 2 lies at 700 - 2 * 90 = 520.
        const float y = kEnhanceTopY - static_cast<float>(i) * kEnhanceRowStep;
        label(e, w, std::string("qianghua_row") + std::to_string(i), {kEnhanceName.x, y, kEnhanceName.w, kEnhanceRowH},
              weapon.name, kFont, kText, TextAlign::Left, true);
        // Three limits apply: the number the weapon offers, the size of the arrays, and the null
        // names skipped below. A step beyond `offered` gets no button, and its field is left as it
        // was.
        for (int k = 0; k < weapon.offered && k < 3; ++k) {
            if (!row.names[k]) continue;
            const Rect r{kEnhanceButtonX[k], y, kEnhanceButtonW, kEnhanceRowH};
            ButtonNode b = button(e, w, row.names[k], r, kGreen);
            label(e, b.node, std::string(row.names[k]) + "_caption", inset(r, kEnhanceCaption),
                  "强化" + std::to_string(k + 1), kFontSmall, kText, TextAlign::Center, true);
            // The price is the weapon's single cost, so each button of a row shows the same
            // number.
            label(e, b.node, std::string(row.names[k]) + "_cost", inset(r, kEnhanceCost),
                  std::to_string(weapon.cost) + "宝石", kFontTiny, kGem);
            // The buttons of a row share one handler, which is not told which of them was pressed;
            // it has to work out the step from the manager's own state.
            bind(b, zb, row.handler);
            *row.fields[k] = b.node.obj;
        }
    }
    bind(captioned(e, w, "wuqifanhui", kEnhanceBack, kGrey, "返回", kFontTitle), zb, &ZidanButton::wuqifanhui);
    zb.gezhongshengjibt = w.obj;
}

// A window that holds the game's attention: under it a backdrop darkens and
// blocks everything below the top bar, so only the window takes touches and
// the resources above stay readable. The backdrop is the object shown and
// hidden; the window is its child.
Node modalWindow(Engine& e, const Node& layer, const char* name, Rect r, const char* title, GameObject*& shown) {
    // This backdrop covers kModalArea only, while modal() further down covers the whole layer.
    // Choose between them by whether the top bar has to stay readable and in reach.
    Node backdrop = panel(e, layer, name, kModalArea, kScrimBg, true);
    backdrop.obj->setActive(false);
    Node w = window(e, backdrop, (std::string(name) + "_chuangkou").c_str(), r, title);
    // window() returns its object hidden. Without this line, showing the backdrop would darken the
    // screen with no window on it and no button to leave by.
    w.obj->setActive(true);
    // The caller gets the window as the return value, to build on, and the backdrop through
    // `shown`, to store in the manager's field. Storing the window instead would leave the
    // backdrop hidden.
    shown = backdrop.obj;
    return w;
}

// Shop: wingmen, the magic circle, kill trades and the supporter video.
void buildShop(Engine& e, const Node& layer, ZidanButton& zb) {
    GameObject* shop = nullptr;
    Node w = modalWindow(e, layer, "goumai", kShopWindow, "商店", shop);
    // The character 万 stands for ten thousand, hence the division: a damage of 50000 is shown as 5
    // of them.
    zb.liaojishanghaiText = label(e, w, "liaojishanghaiText", kWingmanDamageLine,
                                  "攻击力：" + std::to_string(ZidanButton::kWingmanDamage / 10000) + "万", kFontSmall,
                                  kKill, TextAlign::Center, true);
    // The prices on both wingman buttons come from the manager's constants, so the captions need
    // no change when a price does. Both objects are stored, so that each button can be shown or
    // hidden separately.
    ButtonNode buy = captioned(e, w, "mailiaojibt", kBuyWingmanButton, kGreen,
                               "购买僚机\n" + std::to_string(ZidanButton::kWingmanPrice) + "宝石");
    bind(buy, zb, &ZidanButton::GoumaiLiaoji);
    zb.mailiaojibt = buy.node.obj;
    ButtonNode up = captioned(e, w, "qianghualiaojibt", kUpgradeWingmanButton, kGreen,
                              "强化僚机\n" + std::to_string(ZidanButton::kWingmanUpgradePrice) + "宝石");
    bind(up, zb, &ZidanButton::QianghuaLiaoji);
    zb.qianghualiaojibt = up.node.obj;
    label(e, w, "liaoji_tishi", kWingmanNote,
          "怪等级" + std::to_string(ZidanButton::kWingmanLevel) + "起僚机出战", kFontTiny, kDim);

    ButtonNode circle = captioned(e, w, "mofazhenlingqubt", kMagicCircleButton, kPurple, "领取魔法阵");
    bind(circle, zb, &ZidanButton::LingquMofazhen);
    zb.mofazhenlingqubt = circle.node.obj;
    // Starts shown, so the magic circle cannot be claimed until the lock is hidden. The lock
    // follows its button in creation, which puts it on top.
    zb.mofazhensuo = lock(e, w, "mofazhensuo", kMagicCircleButton, "看一次支持视频\n后可领取", kFontSmall).obj;
    // The supporter video's button; the video comes with the advertising service.
    ButtonNode sup =
        captioned(e, w, "loadRewardVideoVerticalButton", kSupporterButton, kOrange, "支持作者\n看视频领奖励");
    // Only the button is stored, with no handler bound here: bindAdvertSetters does that through
    // this field.
    zb.loadRewardVideoVerticalButton = sup.button;
    // The lock is made with an empty caption because its text is the count in the label below,
    // which fills the whole button.
    Node supLock = lock(e, w, "zichizuozhesuo", kSupporterButton, "");
    // The label hangs on the lock, not on the button, so the count is visible only while the lock
    // is shown.
    zb.zhichizuozheshijiantext = label(e, supLock, "zhichizuozheshijiantext", kSupporterButton, "0.0秒", kFontTitle,
                                       kDim, TextAlign::Center, true);
    zb.zichizuozhesuo = supLock.obj;
    supLock.obj->setActive(false);

    // The life steal trade keeps its object in a field; the health trade below has none, so the
    // manager holds no reference to that button.
    ButtonNode steal = captioned(e, w, "mai1_bt", kLifeStealTradeButton, kBlue,
                                 std::to_string(ZidanButton::kKillsPerLifeSteal) + "杀敌\n换吸血+1");
    bind(steal, zb, &ZidanButton::mai1);
    zb.mai1_bt = steal.node.obj;
    bind(captioned(e, w, "mai2", kHealthTradeButton, kBlue, "全部杀敌\n换血量上限"), zb, &ZidanButton::mai2);

    bind(captioned(e, w, "shangdianfanhuiBut", kShopBack, kGrey, "返回", kFontTitle), zb,
         &ZidanButton::shangdianfanhuiBut);
    // The field holds the backdrop, so switching it switches the window and all its contents at
    // once.
    zb.goumai = shop;
}

// Builds the skill window: the counts of points left and used on top, then one row for each entry
// of kSkillRules with its name, points, cap and plus button. The captions and label fields come
// from a local table that is matched to the rules by index.
void buildSkills(Engine& e, const Node& layer, ZidanButton& zb) {
    GameObject* panelObj = nullptr;
    Node w = modalWindow(e, layer, "jinengmianbanwuti", kSkillWindow, "技能", panelObj);
    label(e, w, "xianyoujinengdian_caption", at(kSkillsLeftCaptionX, kSkillHeaderY, kSkillHeaderSize), "剩余点数",
          kFontTiny, kDim, TextAlign::Left);
    zb.xianyoujinengdianTEXT = label(e, w, "xianyoujinengdianTEXT", at(kSkillsLeftX, kSkillHeaderY, kSkillHeaderSize),
                                     "0", kFontTitle, kGold, TextAlign::Left, true);
    label(e, w, "yiyongjinengdian_caption", at(kSkillsUsedCaptionX, kSkillHeaderY, kSkillHeaderSize), "已用点数",
          kFontTiny, kDim, TextAlign::Left);
    zb.yiyongjinengdianshuText = label(e, w, "yiyongjinengdianshuText",
                                       at(kSkillsUsedX, kSkillHeaderY, kSkillHeaderSize), "0", kFontTitle, kText,
                                       TextAlign::Left, true);
    // In the order of the manager's skill table, which holds the caps.
    struct Skill {
        const char* caption;
        Ref<Label>* field;
        const char* fieldName;
    };
    // The array takes its size from kSkillRules. A new rule without a row here still compiles, but
    // leaves a null `field` that the loop below writes through; a row too many does not compile.
    // Swapping two rows would show one skill's points under another skill's name.
    const Skill skills[kSkillRules.size()] = {
        {"金币加成", &zb.jinengjinbidianshuText, "jinengjinbidianshuText"},
        {"杀敌加成", &zb.jinengshaguaidianshuText, "jinengshaguaidianshuText"},
        {"宝石加成", &zb.jinengbaoshidianshuText, "jinengbaoshidianshuText"},
        {"吸血加成", &zb.jinengxixuedianshuText, "jinengxixuedianshuText"},
        {"转生保留等级", &zb.jinengzhuanshengbaoliudianshuText, "jinengzhuanshengbaoliudianshuText"},
        {"死亡保留等级", &zb.jinengsiwangbaoliudianshuText, "jinengsiwangbaoliudianshuText"},
        {"经验加成", &zb.jinengjingyandianshuText, "jinengjingyandianshuText"},
        {"攻击加成", &zb.jinenggongjidianshuText, "jinenggongjidianshuText"},
    };
    for (size_t i = 0; i < kSkillRules.size(); ++i) {
        const Skill& s = skills[i];
        const SkillRule& rule = kSkillRules[i];
        // All parts of a row share this y. The row rects hold offsets from it, so with y at 500 a
        // part whose own y is 8 lands at 508.
        const float y = kSkillTopY - static_cast<float>(i) * kSkillRowStep;
        Node row = panel(e, w, std::string("jineng_row") + std::to_string(i), inRow(kSkillRow, y), kCardBg);
        label(e, row, std::string(rule.handler) + "_caption", inRow(kSkillName, y), s.caption, kFont, kText,
              TextAlign::Left, true);
        *s.field = label(e, row, s.fieldName, inRow(kSkillPoints, y), "0", kFontTitle, kCyan, TextAlign::Right, true);
        label(e, row, std::string(rule.handler) + "_max", inRow(kSkillMax, y), "/" + std::to_string(rule.maxPoints),
              kFontSmall, kDim, TextAlign::Left);
        // rule.handler gives the button its name and rule.add is the method that a press runs.
        // Both come from the same rule, as does the cap shown beside the points, so they stay
        // matched when the rules are reordered; the captions do not.
        bind(captioned(e, row, rule.handler, inRow(kSkillPlus, y), kGreen, "＋", kFontValue), zb, rule.add);
    }
    // The reset is a video's reward; the video comes with the advertising service.
    ButtonNode reset = captioned(e, w, "chongzhijinengbt", kSkillResetButton, kOrange, "看视频\n重置技能点");
    // Stored without a handler; bindAdvertSetters binds ChongzhiJineng to it through this field.
    zb.chongzhijinengbt = reset.button;
    bind(captioned(e, w, "JinengFanhui", kSkillBack, kGrey, "返回", kFontTitle), zb, &ZidanButton::JinengFanhui);
    zb.jinengmianbanwuti = panelObj;
}

// Builds the reincarnation window with its two tiers. The levels in the texts come from the
// manager's constants, and both tier buttons are left without a handler until bindAdvertSetters
// reaches their fields.
void buildReincarnation(Engine& e, const Node& layer, ZidanButton& zb) {
    GameObject* panelObj = nullptr;
    Node w = modalWindow(e, layer, "zhenshang1000mianban", kSmallWindow, "轮回", panelObj);
    label(e, w, "zhenshang1000_info", kReincarnationInfo,
          "怪物等级" + std::to_string(ZidanButton::kReincarnationLevel) + "以上可轮回\n转生次数化为永久伤害",
          kFontSmall, kDim);
    // Each tier is a video's reward; the video comes with the advertising service.
    zb.chongzhi1000bt = captioned(e, w, "chongzhi1000bt", at(kSmallLeftX, kReincarnationButtonY, kSmallButton),
                                  kOrange, std::to_string(ZidanButton::kReincarnationLevel) + "档\n看视频轮回")
                            .button;
    zb.chongzhi2000bt = captioned(e, w, "chongzhi2000bt", at(kSmallRightX, kReincarnationButtonY, kSmallButton),
                                  kOrange, std::to_string(ZidanButton::kReincarnationLevel2000) + "档\n看视频轮回")
                            .button;
    // The way out is an ordinary handler, so the window can be left without either video.
    bind(captioned(e, w, "Zhenshangfanhuibt", kReincarnationBack, kGrey, "返回", kFontTitle), zb,
         &ZidanButton::Zhenshangfanhuibt);
    zb.zhenshang1000mianban = panelObj;
}

// A window over the whole screen dimmed: nothing below it takes a click
// while it is open. Returns the window; its parent is the dimmed backdrop,
// the object that is shown and hidden.
Node modal(Engine& e, const Node& layer, const char* name, Rect r, const char* title) {
    // The scrim takes the layer's own rect, which is the whole canvas, so the top bar is covered
    // as well.
    Node scrim = panel(e, layer, name, layer.abs, kScrim, true);
    // Rounded corners would leave the corners of the screen undimmed.
    scrim.obj->getComponent<Panel>()->cornerRadius = 0;
    Node w = window(e, scrim, (std::string(name) + "_chuangkou").c_str(), r, title);
    // The window stays active inside a hidden scrim, so showing the scrim alone brings up both.
    w.obj->setActive(true);
    scrim.obj->setActive(false);
    return w;
}

// Builds the two windows for offline earnings, one for a normal result and one for a failed one,
// and the LiXian tracker that holds their text labels. At most the labels tie the three together:
// the windows themselves are stored in the manager.
void buildOffline(Engine& e, const Node& layer, ZidanButton& zb) {
    // Created without a parent, so the tracker is not hidden along with either window or with the
    // window layer.
    GameObject& tracker = e.createObject("lixian");
    auto& lx = tracker.addComponent<LiXian>();

    Node ok = modal(e, layer, "lixianchuangkou", kOfflineWindow, "离线收益");
    // Each window has its own label in the tracker, tex for this one and tex1 for the failed one.
    // Both start empty, so a window shown before its text is set would have no message.
    lx.tex = label(e, ok, "lixiantex", kOfflineText, "", kFontOffline, kText, TextAlign::Center, true);
    bind(captioned(e, ok, "Lixianbut", at(kOfflineLeftX, kOfflineButtonY, kOfflineButton), kGreen, "领取",
                   kFontValue),
         zb, &ZidanButton::Lixianbut);
    // An advert button: it pays through the video of reward kind 3.
    zb.wubei = captioned(e, ok, "wubei", at(kOfflineRightX, kOfflineButtonY, kOfflineButton), kOrange,
                         "看视频\n5倍领取", kFontTitle)
                   .button;
    // modal() returns the inner window, and its parent is the scrim that has to be switched.
    // Storing ok.obj here would toggle a window inside a scrim that stays hidden.
    zb.lixianchuangkou = ok.obj->parent();

    Node fail = modal(e, layer, "lixianshibai", kOfflineWindow, "离线收益");
    lx.tex1 = label(e, fail, "lixianshibaitex", kOfflineText, "", kFontOffline, kText, TextAlign::Center, true);
    bind(captioned(e, fail, "lixianshibaibut", at(kOfflineFailedCollectX, kOfflineButtonY, kOfflineButton), kGreen,
                   "领取", kFontValue),
         zb, &ZidanButton::lixianshibaibut);
    zb.lixianshibai = fail.obj->parent();
}

// The death panel: a shade over the whole screen, so a dead craft reaches
// nothing but its two buttons. The revive button plays its video once the
// advertising service exists.
void buildDeath(Engine& e, const Node& layer, ZidanButton& zb) {
    // Built by hand rather than with modal() because the shade has its own colour; the order of
    // steps is otherwise the same, with the shade hidden and the window inside it active.
    Node shade = panel(e, layer, "sile", layer.abs, kDeathShade, true);
    shade.obj->getComponent<Panel>()->cornerRadius = 0;
    shade.obj->setActive(false);
    Node w = window(e, shade, "sile_chuangkou", kSmallWindow, "你被击败了");
    w.obj->setActive(true);
    bind(captioned(e, w, "silebut1", at(kSmallLeftX, kDeathButtonY, kSmallButton), kGrey, "重新开始", kFontTitle), zb,
         &ZidanButton::silebut1);
    // The revive button is stored unbound, and bindAdvertSetters gives it Fuhuojiangli. The
    // restart button above is bound at once, as it needs no video.
    zb.fuhuo1bt =
        captioned(e, w, "fuhuo1bt", at(kSmallRightX, kDeathButtonY, kSmallButton), kOrange, "看视频\n复活").button;
    // The run that just ended, filled in as the panel shows.
    auto& recap = layer.obj->addComponent<RunRecap>();
    // The recap component sits on the layer, which stays active, and not on the shade, which
    // starts hidden; it is given the shade as its panel to refer to.
    recap.panel = shade.obj;
    // The four labels start empty and belong to the window, so they come and go with the death
    // panel while the recap keeps references to them.
    recap.shijian = label(e, w, "sile_shijian", kDeathTime, "", kFontTitle, kText, TextAlign::Center, true);
    recap.shadi = label(e, w, "sile_shadi", kDeathKills, "", kFontValue - 10, kKill, TextAlign::Center, true);
    recap.jinbi = label(e, w, "sile_jinbi", kDeathCoins, "", kFontValue - 10, kGold, TextAlign::Center, true);
    recap.tishi = label(e, w, "sile_tishi", kDeathHint, "", kFontDeathHint, kToastText);
}

// A handler of another game class bound as the scene's own listener.
template <class T>
void bindTo(const ButtonNode& b, T& target, void (T::*handler)()) {
    // The counterpart of bind() for classes other than the manager. It makes no comparison of the
    // purse or the toast count, so these clicks get no purchase or refusal sound and no flash from
    // here.
    Ref<T> ref(&target);
    b.button->bindInScene([ref, handler] {
        if (T* t = ref.get()) (t->*handler)();
    });
}

// Settings: a small button on the HUD and its panel, over a backdrop that
// takes every click beside it; the new-game confirmation lies over both.
void buildSettings(Engine& e, const Node& canvas, const Node& layer) {
    // The opening button belongs to the canvas while the panel belongs to the window layer. SheZhi
    // lives on the button, so it is not hidden with the panel, and registerGameScene finds it
    // through the name "shezhiBT" to give it its host.
    ButtonNode open = captioned(e, canvas, "shezhiBT", kSettingsButton, kGrey, "设置", kFontSmall);
    SheZhi& sz = open.node.obj->addComponent<SheZhi>();
    bindTo(open, sz, &SheZhi::shezhiBT);

    const Rect whole{0, 0, kCanvasWidth, kCanvasHeight};
    // The panel's root is the full-screen backdrop; the window and the confirmation are its
    // children, so hiding the root closes everything.
    Node root = panel(e, layer, "shezhimianban", whole, kBackdrop, true);
    Node w = window(e, root, "shezhichuangkou", kSettingsWindow, "设置");
    w.obj->setActive(true);  // shown and hidden with its backdrop
    struct Row {
        const char* name;
        const char* caption;
        Color color;
        void (SheZhi::*handler)();
    };
    // The order matches kSettingsRowY, which gives each entry its height on the screen. The
    // clipboard entry has to stay at index 2, because the jianqiebansuo lock below is placed by
    // that index.
    const Row rows[4] = {
        {"daochu", "导出存档", kBlue, &SheZhi::daochu},
        {"daoruwenjian", "从文件导入", kBlue, &SheZhi::daoruwenjian},
        {"daorujianqieban", "从剪贴板导入", kBlue, &SheZhi::daorujianqieban},
        {"xinyouxi", "开始新游戏", kRed, &SheZhi::xinyouxi},
    };
    for (int i = 0; i < 4; ++i) {
        ButtonNode b = captioned(e, w, rows[i].name, at(kSettingsRowX, kSettingsRowY[i], kSettingsRow), rows[i].color,
                                 rows[i].caption, kFontTitle);
        bindTo(b, sz, rows[i].handler);
    }
    label(e, w, "yinxiao_text", kSettingsVolumeCaption, "音效", kFontTitle, kText, TextAlign::Center, true);
    const char* levels[4] = {"关", "低", "中", "高"};
    // Parallel to the captions above: index 0 is off and 3 is the loudest, and the same index
    // picks the button's position and its slot in yinxiaoanniu. Reordering one list without the
    // others would put a wrong caption on a level.
    void (SheZhi::*setLevel[4])() = {&SheZhi::yinxiaoguan, &SheZhi::yinxiaodi, &SheZhi::yinxiaozhong,
                                     &SheZhi::yinxiaogao};
    for (int i = 0; i < 4; ++i) {
        ButtonNode b = captioned(e, w, std::string("yinxiao") + std::to_string(i),
                                 at(kSettingsVolumeX[i], kSettingsVolumeY, kSettingsVolumeButton), kGrey, levels[i],
                                 kFontTitle);
        bindTo(b, sz, setLevel[i]);
        sz.yinxiaoanniu[i] = b.button;
    }
    // All four volume buttons are created in the unselected grey. SheZhi gets both colours here to
    // mark the chosen one, so kGrey in the loop and weixuanse should stay the same.
    sz.xuanzhongse = kBlue;
    sz.weixuanse = kGrey;
    // Covers the clipboard row and starts shown, so importing from the clipboard cannot be pressed
    // until the lock is hidden. Its text repeats the row's caption because it hides the one below.
    sz.jianqiebansuo = lock(e, w, "jianqiebansuo", at(kSettingsRowX, kSettingsRowY[2], kSettingsRow),
                            "从剪贴板导入\n只在游戏窗口中可用", kFontSmall).obj;
    sz.shezhitishitext = label(e, w, "shezhitishitext", kSettingsMessage, "", kFontTiny, kToastText);
    bindTo(captioned(e, w, "shezhifanhui", kSettingsBack, kGrey, "返回", kFontTitle), sz, &SheZhi::shezhifanhui);
    sz.shezhimianban = root.obj;
    root.obj->setActive(false);

    // Made after the settings window and as a child of the same root, so it lies over the window
    // and takes the clicks meant for it. It has a backdrop of its own, again over the whole
    // canvas.
    Node confirm = panel(e, root, "xinyouxiqueren", whole, kBackdrop, true);
    Node box = panel(e, confirm, "xinyouxiquerenkuang", kConfirmWindow, kWindowBg, true, kWindowEdge);
    label(e, box, "xinyouxiqueren_text", kConfirmText, "确定开始新游戏？\n当前进度将被清除（会先备份）", kFont, kText);
    // Only this button leads to querenxinyouxi; the xinyouxi row in the window behind has a
    // handler of its own.
    bindTo(captioned(e, box, "querenxinyouxi", at(kConfirmLeftX, kConfirmButtonY, kConfirmButton), kRed, "确定",
                     kFontTitle),
           sz, &SheZhi::querenxinyouxi);
    bindTo(captioned(e, box, "quxiaoxinyouxi", at(kConfirmRightX, kConfirmButtonY, kConfirmButton), kGrey, "取消",
                     kFontTitle),
           sz, &SheZhi::quxiaoxinyouxi);
    // The field holds the backdrop of the confirmation, not the box, so the clicks it blocks are
    // released together with the box.
    sz.xinyouxiqueren = confirm.obj;
    confirm.obj->setActive(false);
}

// Each advert button chooses its reward kind in the scene; the manager adds
// the play handler itself when it is made.
void bindAdvertSetters(ZidanButton& zb) {
    // Pairs of pointers to members: the manager's button field and the method that picks its
    // reward. The buttons are read from the fields, not found by name, so the builders that fill
    // those fields have to run first. A new advert button needs an entry here besides its field.
    const std::pair<Ref<Button> ZidanButton::*, void (ZidanButton::*)()> setters[] = {
        {&ZidanButton::loadRewardVideoVerticalButton, &ZidanButton::Shipinpanduan1},
        {&ZidanButton::shuangbeiziyuanbut, &ZidanButton::Shipinpanduan2},
        {&ZidanButton::wubei, &ZidanButton::Wubeijiangli},
        {&ZidanButton::fuhuo1bt, &ZidanButton::Fuhuojiangli},
        {&ZidanButton::chongzhijinengbt, &ZidanButton::ChongzhiJineng},
        {&ZidanButton::chongzhi1000bt, &ZidanButton::Chongzhi1000},
        {&ZidanButton::chongzhi2000bt, &ZidanButton::Chongzhi2000},
    };
    // A field with no button is passed over without a message. The node is given an empty rect
    // because bind() uses only its object and its button.
    for (const auto& [field, setter] : setters)
        if (Button* b = (zb.*field).get()) bind({{&b->gameObject(), {}}, b}, zb, setter);
}

// The toast template: a dark strip with one line of text. The strip is a
// child, so the stack can lift it without moving the toast.
Template toastTemplate() {
    // The function builds the contents of a toast on the root it is handed. It captures nothing,
    // so each toast gets its own strip and label and none shares them with another.
    return Template("xinxx", [](GameObject& root) {
        Engine& e = root.engine();
        auto& ui = root.addComponent<UiRect>();
        ui.size = kToastSize;
        auto& x = root.addComponent<XinXi>();
        GameObject& strip = e.createObject("xinxx_di", &root);
        strip.addComponent<UiRect>().size = kToastSize;
        // A radius of half the height gives the strip round ends.
        addPanel(strip, kToastBg, kToastSize.y / 2, false, {kToastEdge, kEdge});
        GameObject& text = e.createObject("xinxx_text", &strip);
        auto& tui = text.addComponent<UiRect>();
        // The height is taken off the width because each round end is half a height wide: a strip
        // of 600 by 60 gets a text 540 wide, with 30 left free on each side.
        tui.size = {kToastSize.x - kToastSize.y, kToastSize.y};  // clear of the round ends
        // XinXi sits on the root while the label lies two levels down, so the reference is set
        // here instead of being searched for later.
        x.tex = &addLabel(text, "", kFontToast, kToastText, TextAlign::Center, true);
    });
}

// Builds the toast spawner in the window layer and gives it the template, the stacking rules and a
// hidden holder for the latest message. It needs buildRightColumn to have run, since it looks up
// that function's two cards.
void buildToasts(Engine& e, const Node& layer) {
    Node spawner = element(e, layer, "xinxitanchuang", kToastSpawner);
    auto& s = spawner.obj->addComponent<ShuaXinXX>();
    s.xinxx = toastTemplate();
    auto& stack = spawner.obj->addComponent<ToastStack>();
    // The stack's base line is the spawner's own height on the screen, so moving kToastSpawner
    // moves both.
    stack.fieldBase = kToastSpawner.y;
    stack.gap = kToastGap;
    // The cards are found by the names buildRightColumn gave them. If one is renamed there, it is
    // left out here without an error.
    for (const char* card : {"zaizaokuang", "zhuanshengkuang"})
        if (GameObject* o = e.findIncludingHidden(card)) stack.besideCards.emplace_back(o);
    // Holds the newest message; stays hidden.
    Node holder = element(e, spawner, "xinxi", kToastSpawner);
    auto& l = holder.obj->addComponent<Label>();
    l.fontSize = kFontToast;
    // The holder carries the same component as a toast, with its label on the same object, so it
    // can take a message in the same way without being seen.
    holder.obj->addComponent<XinXi>().tex = &l;
    holder.obj->setActive(false);
}

}  // namespace

// Builds the whole HUD in the order in which it is layered: the bars and cards first, then one
// layer for all windows. The manager is created before any builder, because each of them that
// takes it writes labels, buttons or objects into its fields.
void buildHud(Engine& e) {
    GameObject& canvasObj = e.createObject("Canvas");
    canvasObj.addComponent<Canvas>();
    auto& cr = canvasObj.addComponent<UiRect>();
    // With anchor, pivot and position all at zero, the canvas starts at the origin, which matches
    // the rect given to the root node below. The builders' coordinates rely on the two agreeing.
    cr.anchor = {0, 0};
    cr.pivot = {0, 0};
    cr.position = {0, 0};
    cr.size = {kCanvasWidth, kCanvasHeight};
    ZidanButton& zb = canvasObj.addComponent<ZidanButton>();
    const Node canvas{&canvasObj, {0, 0, kCanvasWidth, kCanvasHeight}};

    buildTopBar(e, canvas, zb);
    buildUnderTopBar(e, canvas, zb);
    buildRightColumn(e, canvas, zb);
    buildBottomBar(e, canvas, zb);
    buildStartButton(e, canvas, zb);
    buildBossBanner(e, canvas);

    // Menus, windows and toasts lie over everything, the joystick included.
    const Node layer = element(e, canvas, "chuangkouceng", canvas.abs);
    // The windows are siblings in one layer, so a later one lies over an earlier one; the toasts
    // follow the game's windows for that reason.
    buildWeaponChoice(e, layer, zb);
    buildEnhancements(e, layer, zb);
    buildShop(e, layer, zb);
    buildSkills(e, layer, zb);
    buildReincarnation(e, layer, zb);
    buildOffline(e, layer, zb);
    buildDeath(e, layer, zb);
    buildToasts(e, layer);
    // Has to come after the shop, skill, reincarnation, offline and death builders and after
    // buildUnderTopBar: a button whose field is still empty at this point would be skipped and
    // never get its reward kind.
    bindAdvertSetters(zb);
    buildSettings(e, canvas, layer);
}

// Fills the manager's references to objects of the world half, so it can run only after buildWorld
// as well as buildHud. Without the canvas or its manager it returns with nothing wired.
void wireHud(Engine& e) {
    GameObject* canvasObj = e.find("Canvas");
    if (!canvasObj) return;
    ZidanButton* zb = canvasObj->getComponent<ZidanButton>();
    if (!zb) return;

    // The world half adds the joystick under the canvas; the window layer
    // moves back to the end so it stays on top.
    if (GameObject* layer = canvasObj->child("chuangkouceng")) {
        // Attaching the layer again makes it the last child. This also matters for the settings
        // button, which buildSettings adds to the canvas after the layer: without the move it
        // would lie over open windows.
        layer->setParent(nullptr, false);
        layer->setParent(canvasObj, false);
    }

    // Hidden objects have to be included in the search, since an object may be inactive when the
    // wiring runs. The lookup is by text, so a misspelt name shows up only when the game runs, not
    // when it is built.
    auto world = [&](const char* name) { return ObjectRef(e.findIncludingHidden(name)); };
    // Each string below repeats its field's name, so an object renamed in the world half has to be
    // renamed here too. These are the world's objects; the menu buttons with similar names, such
    // as qianghuabt01, were stored by buildEnhancements.
    zb->qianghua01 = world("qianghua01");
    zb->qianghua0001 = world("qianghua0001");
    zb->qianghua0002 = world("qianghua0002");
    zb->ziyanqianghua01 = world("ziyanqianghua01");
    zb->ziyanqianghua02 = world("ziyanqianghua02");
    zb->ziyanqianghua03 = world("ziyanqianghua03");
    zb->jiguangwuqiwuti = world("jiguangwuqiwuti");
    zb->jiguangqianghua01 = world("jiguangqianghua01");
    zb->liziqianghua01 = world("liziqianghua01");
    zb->shandianwuti = world("shandianwuti");
    zb->shandianqianghuawuti01 = world("shandianqianghuawuti01");
    zb->shandianqianghuawuti02 = world("shandianqianghuawuti02");
    zb->shandianqianghuawuti03 = world("shandianqianghuawuti03");
    zb->zuopao1 = world("zuopao1");
    zb->zuopao2 = world("zuopao2");
    zb->zuopao3 = world("zuopao3");
    zb->youpao1 = world("youpao1");
    zb->youpao2 = world("youpao2");
    zb->youpao3 = world("youpao3");
    zb->liaoji1 = world("liaoji1");
    zb->liaoji2 = world("liaoji2");
    zb->mofazhen = world("mofazhen");
    zb->paokou = world("paokou");
    // Comes last, when the manager's references are set and the window layer is back in its place.
    wireCues(e);
}

}  // namespace scene
