// The manager's side of offline earnings: the offline window, the failure
// window and their collect buttons. The offline tracker LiXian measures the
// time away and opens the windows.
#include "JiaoBen/ZidanButton.h"

#include "JiaoBen/LiXian.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButtonParts.h"
#include "platform/core/Numbers.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

using namespace zidanbutton_detail;

void ZidanButton::lixiandiaoyong() { show(lixianchuangkou, true); }

void ZidanButton::Lixianshibai1() { show(lixianshibai, true); }

// Pays the reward for the tracker's time away and closes the window. Each
// window pays once: only while it is open, and collecting closes it.
bool ZidanButton::collectOffline(const eng::ObjectRef& window, LixianJiangli (*reward)(int32_t)) {
    eng::GameObject* w = window.get();
    if (!w || !w->activeSelf()) return false;
    eng::Store& st = eng::storeOf(engine());
    cundang::write(st, Cun::tuichutime, LiXian::kNoStamp);
    int32_t away = 0;
    if (LiXian* lx = lixian.get()) {
        lx->kaishiTime = 0;
        away = lx->a;
    }
    engine().time().timeScale = 1;
    const LixianJiangli j = reward(away);
    // Written at once, so a quit right after collecting keeps them.
    jinbishu = eng::wrapAdd(jinbishu, j.jinbi);
    cundang::write(st, Cun::jin, jinbishu);
    shadishu = eng::wrapAdd(shadishu, j.shadi);
    cundang::write(st, Cun::shadishu, shadishu);
    lvbaoshi = eng::wrapAdd(lvbaoshi, j.baoshi);
    cundang::write(st, Cun::lvbaoshi, lvbaoshi);
    w->setActive(false);
    yinxiao::bofang(yinxiao::Jinbi);
    return true;
}

void ZidanButton::Lixianbut() {
    if (collectOffline(lixianchuangkou, &LixianJiangli::quanbu)) kaishiBUT();
}

void ZidanButton::Lixianbut5() {
    if (!collectOffline(lixianchuangkou, &LixianJiangli::wubei)) return;
    kaishiBUT();
    shenqingshipin();
}

// The small reward leaves the run waiting for the start button.
void ZidanButton::lixianshibaibut() {
    if (collectOffline(lixianshibai, &LixianJiangli::xiaoliang)) engine().time().timeScale = 1;
}

ZidanButton::Handlers ZidanButton::offlineHandlers() {
    return {
        {"lixiandiaoyong", &ZidanButton::lixiandiaoyong},
        {"Lixianshibai1", &ZidanButton::Lixianshibai1},
        {"Lixianbut", &ZidanButton::Lixianbut},
        {"Lixianbut5", &ZidanButton::Lixianbut5},
        {"lixianshibaibut", &ZidanButton::lixianshibaibut},
    };
}
