// The manager's fight buttons: calling up the boss, and the death panel's
// plain restart and revive restart, both of which reload the game scene.
#include "JiaoBen/ZidanButton.h"

#include <cstdint>

#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

using namespace zidanbutton_detail;

namespace {

// Keeps a dead craft from dying again before the reload.
constexpr int32_t kHitPointsUntilReload = 99999999;

}  // namespace

void ZidanButton::shangdianfanhuiBut() {
    show(goumai, false);
    show(jinengmianbanwuti, false);
    engine().time().timeScale = 1;
}

void ZidanButton::tiaozhanboss1() {
    if (ShuaXin* s = ShuaXin::shuaxindanli()) s->isBoss = false;
    // No guard: every press calls one more boss.
    if (boss1) engine().instantiate(boss1, {0, 0, 0});
    if (boss1) yinxiao::bofang(yinxiao::Bossdengchang);
    shangdianfanhuiBut();
}

void ZidanButton::restartScene(int32_t startHp) {
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, Cun::direndengji, direndengji);
    if (Player* p = Player::player()) {
        // The old craft lives until the end of the frame: its touches and
        // heals must not save over what the new scene starts with.
        p->isplayhpbaocun = false;
    }
    cundang::write(st, Cun::playhp, startHp);
    engine().loadScene(kYouXijiemian);
}

void ZidanButton::silebut1() {
    isguaiwuzidongshengji = false;
    Player* p = Player::player();
    int32_t startHp = 1;
    if (p) {
        p->isdie = false;
        show(p->sile, false);
        p->playHp = kHitPointsUntilReload;
    }
    direndengji = direndengji > jinengsiwangbaoliu ? jinengsiwangbaoliu : eng::wrapSub(direndengji, 1);
    restartScene(startHp);
}

void ZidanButton::Fuhuobut() {
    yinxiao::bofang(yinxiao::Fuhuo);
    Player* p = Player::player();
    if (p) p->playHp = kHitPointsUntilReload;
    isguaiwuzidongshengji = false;
    if (p) {
        p->isdie = false;
        show(p->sile, false);
    }
    direndengji = eng::wrapSub(direndengji, 1);
    restartScene(p ? p->playZongHp : cundang::readInt(eng::storeOf(engine()), Cun::playzonghp));
}

ZidanButton::Handlers ZidanButton::fightHandlers() {
    return {
        {"shangdianfanhuiBut", &ZidanButton::shangdianfanhuiBut},
        {"tiaozhanboss1", &ZidanButton::tiaozhanboss1},
        {"silebut1", &ZidanButton::silebut1},
        {"Fuhuobut", &ZidanButton::Fuhuobut},
    };
}
