// The manager's weapon menus, weapon choice and enhancements.
#include "JiaoBen/ZidanButton.h"

#include <cstdint>
#include <string>

#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/GouMai.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ShuaXinXX.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

using namespace zidanbutton_detail;

// ---------------------------------------------------------------- weapons

void ZidanButton::wuqixuanz() { anniu = 1, yinxiao::bofang(yinxiao::Dakai); }
// Only a number in anniu and a sound come from here; no panel is shown or hidden, so code that
// presses this must not expect the menu to be up when the call returns.
void ZidanButton::gezhongshengji() { anniu = 2, yinxiao::bofang(yinxiao::Dakai); }
void ZidanButton::wuqifanhui() { anniu = 3, yinxiao::bofang(yinxiao::Guanbi); }

// Saves the choice at once, under one key for all weapons. The number isn't checked here; the
// handlers below pass 1 to 6.
void ZidanButton::chooseWeapon(int32_t w) {
    wuqi = w;
    cundang::write(eng::storeOf(engine()), Cun::wuqi, wuqi);
}

void ZidanButton::putongwuqi() { chooseWeapon(1); }
void ZidanButton::jiguangwuqi() { chooseWeapon(2); }
void ZidanButton::ziyanwuqi() { chooseWeapon(3); }
void ZidanButton::baoliewuqibt() { chooseWeapon(4); }
void ZidanButton::xuanfengbt() { chooseWeapon(5); }
void ZidanButton::Shandian() { chooseWeapon(6); }

// Shared by the six handlers below. w counts from 1 and must stay within 1 to 6, because w - 1
// indexes kBuy. Both early returns come before the charge, so a refused purchase changes neither
// gems nor level.
void ZidanButton::buyEnhancement(int32_t w) {
    const Weapon& k = weapon(w);
    // Ordered by weapon number, not by handler name: w = 3 picks kBuy[2], qianghua002, which is
    // the handler that calls buyEnhancement(3). An entry out of place would check one purchase and
    // then charge for another.
    static constexpr goumai::Handler kBuy[6] = {&ZidanButton::qianghua001, &ZidanButton::qianghua003,
                                                &ZidanButton::qianghua002, &ZidanButton::qianghua004,
                                                &ZidanButton::qianghua005, &ZidanButton::Qianghua006};
    const goumai::Yuanyin why = goumai::check(*this, kBuy[w - 1]);
    if (why == goumai::Yuanyin::BuGou) {
        toast("资源不够！");
        return;
    }
    // Every level offered is bought: its button is gone.
    if (why != goumai::Yuanyin::Keyi) return;
    lvbaoshi = eng::wrapSub(lvbaoshi, k.cost);
    // A reference to the manager's own field, picked by the weapon's member pointer, so the
    // increment below changes the real level and not a copy.
    int32_t& level = this->*k.level;
    level = eng::wrapAdd(level, 1);
    toast(std::string(k.name) + "得到强化！");
    cundang::write(eng::storeOf(engine()), k.levelKey, level);
    // The level is saved at once, so the gems paid for it are too.
    cundang::write(eng::storeOf(engine()), Cun::lvbaoshi, lvbaoshi);
}

void ZidanButton::qianghua001() { buyEnhancement(1); }
// 002 and 003 cross over: this one enhances weapon 3, the next one weapon 2. kBuy has the same
// swap, so change them together.
void ZidanButton::qianghua002() { buyEnhancement(3); }
void ZidanButton::qianghua003() { buyEnhancement(2); }
void ZidanButton::qianghua004() { buyEnhancement(4); }
void ZidanButton::qianghua005() { buyEnhancement(5); }
void ZidanButton::Qianghua006() { buyEnhancement(6); }

// Pairs each name with its handler. chooseWeapon and buyEnhancement take a weapon number, so they
// are reached through the handlers without arguments.
ZidanButton::Handlers ZidanButton::weaponHandlers() {
    return {
        {"wuqixuanz", &ZidanButton::wuqixuanz},
        {"gezhongshengji", &ZidanButton::gezhongshengji},
        {"wuqifanhui", &ZidanButton::wuqifanhui},
        {"putongwuqi", &ZidanButton::putongwuqi},
        {"jiguangwuqi", &ZidanButton::jiguangwuqi},
        {"ziyanwuqi", &ZidanButton::ziyanwuqi},
        {"baoliewuqibt", &ZidanButton::baoliewuqibt},
        {"xuanfengbt", &ZidanButton::xuanfengbt},
        {"Shandian", &ZidanButton::Shandian},
        {"qianghua001", &ZidanButton::qianghua001},
        {"qianghua002", &ZidanButton::qianghua002},
        {"qianghua003", &ZidanButton::qianghua003},
        {"qianghua004", &ZidanButton::qianghua004},
        {"qianghua005", &ZidanButton::qianghua005},
        {"Qianghua006", &ZidanButton::Qianghua006},
    };
}
