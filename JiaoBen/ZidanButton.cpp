// The manager: its live instance, start-up and the table of handlers by name.
// The rest of the class lives by concern in ZidanButton*.cpp beside this file.
#include "JiaoBen/ZidanButton.h"

#include <cstdint>

#include "JiaoBen/Boss1.h"
#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/SaveKeys.h"
#include "JiaoBen/ShuaXinXX.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/store/StorePart.h"

using namespace zidanbutton_detail;

eng::LiveInstance<ZidanButton> ZidanButton::_zidanbutton;



// ---------------------------------------------------------------- lifecycle

void ZidanButton::onCreate() {
    _zidanbutton = this;
    eng::Engine& e = engine();
    xin = ShuaXinXX::shuaxinxinxi();
    // Kept for other classes; the manager itself asks Player::player().
    play = Player::player();
    // The boss and the offline tracker have no class-wide instance.
    if (eng::GameObject* o = e.find("boss1")) bo1 = o->getComponent<Boss1>();
    if (eng::GameObject* o = e.find("lixian")) lixian = o->getComponent<LiXian>();
    bindAdvertButtons();
}

void ZidanButton::onStart() {
    loadSavedState();
    // A video already held is kept; a new one is requested only when there is none, and false asks
    // for the one that is not horizontal.
    if (!rewardVideoAd) LoadRewardVideoAd(false);
    if (ShuaXin* s = ShuaXin::shuaxindanli()) s->isBoss = false;
}

// Every value the manager loads, the launcher's and the spawner's included,
// comes from its row of the save table.
void ZidanButton::loadSavedState() {
    cundang::loadManagerRows(eng::storeOf(engine()), *this);
    anniu = 3;
    show(goumai, false);
}

// ---------------------------------------------------------------- handlers by name

// Every handler a button, a delayed call or the driver can reach by name;
// each file of the class lists its own.
const eng::ClassInfo& ZidanButton::classInfo() const {
    // The lambda runs once, on the first call, and later calls return the same table.
    static const eng::ClassInfo info = [] {
        Handlers all;
        // A new handler group has to be added to this list, or its names never reach the table.
        for (Handlers (*part)() : {&frameHandlers, &upgradeHandlers, &weaponHandlers, &fightHandlers,
                                   &offlineHandlers, &shopHandlers, &progressionHandlers, &advertHandlers}) {
            Handlers h = part();
            all.insert(all.end(), h.begin(), h.end());
        }
        return eng::classInfo<ZidanButton>("ZidanButton", all);
    }();
    return info;
}
