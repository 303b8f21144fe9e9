/*
 * Fires the selected weapon on a timer. onUpdate picks a method by wuqi; it adds to the shared t
 * only while gateOpen holds, and once the wait is over fire makes the projectile and plays its
 * sound. fashejg works apart from this, shortening the interval that weapons 1 and 3 wait for.
 */
#include "JiaoBen/FaSheQi.h"

#include "JiaoBen/YinXiao.h"
#include "platform/core/Numbers.h"
#include "JiaoBen/Player.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/ZidanButton.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

eng::LiveInstance<FaSheQi> FaSheQi::_fasheqi;

namespace {

constexpr float kShellInterval = 0.5f;
constexpr float kWhirlwindThreshold = 0.5f;

// Launchers fire only while the craft lives and has an enemy in range.
bool gateOpen() {
    Player* p = Player::player();
    return p && !p->isdie && p->playPengzhuang;
}

}  // namespace

void FaSheQi::onCreate() { _fasheqi = this; }

void FaSheQi::fashejg() {
    // From the starting values, one step takes the price from 10 to 11 + 1 = 12 and the interval
    // from 0.5 to 0.485.
    if (static_cast<double>(fashejiange) > kIntervalFloor) {
        zisuhuafei = eng::wrapAdd(eng::toIntSat(static_cast<double>(zisuhuafei) * 1.11), 1);
        cundang::write(eng::storeOf(engine()), Cun::zisuhuafei, zisuhuafei);
        fashejiange = fashejiange * 0.97f;
    } else {
        zisuhuafei = kMaxedPrice;
        fashejiange = kFastestInterval;
    }
}

void FaSheQi::onUpdate() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    switch (zb->wuqi) {
        case 1: shoot(); break;
        case 3: ziyan(); break;
        case 4: baolietan(); break;
        case 5: xuanfengwuqi(); break;
        default: break;  // the laser and the chain are not fired
    }
}

void FaSheQi::fire(const eng::Template& what) {
    // An unset template makes neither projectile nor sound, though the callers have already reset
    // t.
    if (!what) return;
    engine().instantiate(what, transform().position(), transform().rotation());
    if (ZidanButton* zb = ZidanButton::zidanbuttondanli()) yinxiao::kaihuo(zb->wuqi);
}

void FaSheQi::fireEvery(float interval, const eng::Template& what) {
    // While the gate is shut t stands still rather than clearing, so the time already waited
    // counts when an enemy comes into range.
    if (!gateOpen()) return;
    t += engine().time().deltaTime;
    if (t > interval) {
        t = 0;
        fire(what);
    }
}

void FaSheQi::shoot() { fireEvery(fashejiange, zidan); }
void FaSheQi::ziyan() { fireEvery(fashejiange, ziyanwuqi); }
void FaSheQi::baolietan() { fireEvery(kShellInterval, baolie); }

void FaSheQi::xuanfengwuqi() {
    if (!gateOpen()) return;
    t += engine().time().deltaTime;
    if (!(t > kWhirlwindThreshold)) return;
    // Stronger whirlwinds fire more slowly: the reset goes below zero.
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    const eng::Template* what;
    // The threshold is fixed, so the reset gives the wait: 0.4 at level 0, then 0.5, 0.55 and 0.6.
    // Any other level fires nothing and leaves t as it is.
    switch (zb->isqianghua05) {
        case 0: what = &xuanfeng, t = 0.1f; break;
        case 1: what = &xuanfengqianghua01, t = 0; break;
        case 2: what = &xuanfengqianghua02, t = -0.05f; break;
        case 3: what = &xuanfengqianghua03, t = -0.1f; break;
        default: return;
    }
    fire(*what);
}

const eng::ClassInfo& FaSheQi::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<FaSheQi>("FaSheQi", {{"fashejg", &FaSheQi::fashejg}});
    return info;
}
