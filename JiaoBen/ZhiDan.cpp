#include "JiaoBen/ZhiDan.h"

#include "JiaoBen/Player.h"
#include "JiaoBen/ZidanButton.h"

eng::LiveInstance<ZhiDan> ZhiDan::_zidan;

bool ZhiDan::weaponRow(int32_t w, float& lifetime, float& speed) {
    switch (w) {
        case 1: lifetime = 0.4f, speed = 800; return true;   // normal rounds
        case 2: lifetime = 0.4f, speed = 800; return true;   // laser
        case 3: lifetime = 0.05f, speed = 90; return true;   // blade
        case 4: lifetime = 0.3f, speed = 450; return true;   // explosive rounds
        case 5: lifetime = 0.6f, speed = 380; return true;   // whirlwind
        default: return false;
    }
}

void ZhiDan::onCreate() { _zidan = this; }

void ZhiDan::onStart() {
    if (ZidanButton* zb = ZidanButton::zidanbuttondanli()) weaponRow(zb->wuqi, zidanxiaoshiTime, speed);
    engine().destroy(gameObject(), zidanxiaoshiTime);
    // `di` stays empty: nothing reads it, and looking it up by name would cost
    // a search of the whole field for every shot.
    play = Player::player();
}

void ZhiDan::onUpdate() {
    eng::Transform& tr = transform();
    tr.translate(tr.rotation().rotate({0, speed * engine().time().deltaTime, 0}));
}

void ZhiDan::onContactBegin(eng::GameObject& other) {
    if (!other.compareTag("diren")) return;
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    // Only the normal rounds stop at an enemy; the weapon of the moment counts.
    if (zb && zb->wuqi == 1) engine().destroy(gameObject());
    if (Player* p = play.get()) p->playxixue();
}

const eng::ClassInfo& ZhiDan::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ZhiDan>("ZhiDan", {});
    return info;
}
