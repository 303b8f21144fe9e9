// The manager's shop: opening and closing it (the game stands still while it
// is open), the wingmen and their enhancement, the magic circle, the kill
// trades, and the supporter reward that a watched video pays.
#include "JiaoBen/ZidanButton.h"

#include <cstdint>
#include <limits>

#include "JiaoBen/GouMai.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

using namespace zidanbutton_detail;

// ---------------------------------------------------------------- panels

// shangdianfanhuiBut, which closes the shop and the skill panel and lets time
// run again, lives with the fight buttons.
void ZidanButton::shangdianbut() {
    shangdianfanhuiBut();
    show(goumai, true);
    yinxiao::bofang(yinxiao::Dakai);
    engine().time().timeScale = 0;
}

// ---------------------------------------------------------------- purchases

void ZidanButton::GoumaiLiaoji() {
    shangdianfanhuiBut();
    const goumai::Yuanyin why = goumai::check(*this, &ZidanButton::GoumaiLiaoji);
    if (why == goumai::Yuanyin::WeiKai) {
        toast("怪等级500后才买吧！");
        return;
    }
    if (why == goumai::Yuanyin::BuGou) {
        toast("资源不够！");
        return;
    }
    // Both wingmen fly: the button is gone.
    if (why != goumai::Yuanyin::Keyi) return;
    lvbaoshi = eng::wrapSub(lvbaoshi, kWingmanPrice);
    isLiaojipanduan = eng::wrapAdd(isLiaojipanduan, 1);
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, Cun::isliaojipanduan, isLiaojipanduan);
    // The wingman is saved at once, so the gems paid for it are too.
    cundang::write(st, Cun::lvbaoshi, lvbaoshi);
}

void ZidanButton::QianghuaLiaoji() {
    shangdianfanhuiBut();
    const goumai::Yuanyin why = goumai::check(*this, &ZidanButton::QianghuaLiaoji);
    if (why == goumai::Yuanyin::WeiKai) {
        toast("还没购买呢！");
        return;
    }
    if (why != goumai::Yuanyin::Keyi) {
        toast("资源不够！");
        return;
    }
    lvbaoshi = eng::wrapSub(lvbaoshi, kWingmanUpgradePrice);
    isQiangHualiaoji = eng::wrapAdd(isQiangHualiaoji, 1);
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, Cun::isqianghualiaoji, isQiangHualiaoji);
    cundang::write(st, Cun::lvbaoshi, lvbaoshi);
}

void ZidanButton::LingquMofazhen() {
    isLingquMofazhen = 1;
    shangdianfanhuiBut();
    cundang::write(eng::storeOf(engine()), Cun::islingqumofazhen, 1);
}

// The shop stays open: a player trades several thousand kills in a row.
void ZidanButton::mai1() {
    Player* p = Player::player();
    if (!p || !goumai::canBuy(*this, *goumai::row(&ZidanButton::mai1))) return;
    p->playXixue = eng::wrapAdd(p->playXixue, 1);
    shadishu -= kKillsPerLifeSteal;
}

void ZidanButton::mai2() {
    Player* p = Player::player();
    if (p && goumai::canBuy(*this, *goumai::row(&ZidanButton::mai2))) {
        // Summed wide and held at the top of an int: a wrapped sum would turn
        // a purchase into a loss of every hit point. The craft caps it lower.
        const int64_t hp = int64_t{p->playZongHp} + int64_t{shadishu} * (int64_t{zhuanshengcishu1} + 1);
        p->playZongHp = hp > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                        : hp < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                    : static_cast<int32_t>(hp);
    }
    shadishu = 0;
    show(goumai, false);
    engine().time().timeScale = 1;
}

// ---------------------------------------------------------------- supporter reward

void ZidanButton::Zhichizuozhe() {
    shangdianfanhuiBut();
    guankancishu = guankancishu < kSupporterRewardsMax ? guankancishu + 1 : kSupporterRewardsMax;
    const int32_t g = guankancishu;
    const int32_t gems = eng::wrapAdd(eng::wrapMul(100, g), 800);
    const int32_t coins = eng::wrapMul(10000, g);
    toast("获得了" + num(g) + "次加成了,感谢支持！\n获得了" + num(gems) + "绿宝石和" + num(coins) + "金币");
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, Cun::guankancishu, guankancishu);
    lvbaoshi = eng::wrapAdd(lvbaoshi, gems);
    jinbishu = eng::wrapAdd(jinbishu, coins);
    // The count is saved at once, so what it paid is too.
    cundang::write(st, Cun::lvbaoshi, lvbaoshi);
    cundang::write(st, Cun::jin, jinbishu);
    time6 = g <= 5 ? 30.0f : g <= 10 ? 120.0f : g <= 20 ? 180.0f : 300.0f;
    shenqingshipin();
}

ZidanButton::Handlers ZidanButton::shopHandlers() {
    return {
        {"shangdianbut", &ZidanButton::shangdianbut},
        {"GoumaiLiaoji", &ZidanButton::GoumaiLiaoji},
        {"QianghuaLiaoji", &ZidanButton::QianghuaLiaoji},
        {"LingquMofazhen", &ZidanButton::LingquMofazhen},
        {"mai1", &ZidanButton::mai1},
        {"mai2", &ZidanButton::mai2},
        {"Zhichizuozhe", &ZidanButton::Zhichizuozhe},
    };
}
