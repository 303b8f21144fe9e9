/*
 * Fires a second stream of weapon 1 or 3 while the craft lives and has an enemy in range. The
 * interval is looked up from the enhancement level at each update, so an upgrade counts at once.
 */
#include "JiaoBen/FaSheQi1.h"

#include "JiaoBen/Player.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButton.h"

float FaSheQi1::intervalForLevel(int32_t level) {
    if (level == 2) return 0.2f;
    if (level >= 3) return 0.1f;
    return 0.3f;  // level 1 is no faster than none
}

void FaSheQi1::onUpdate() {
    Player* p = Player::player();
    if (!p || p->isdie || !p->playPengzhuang) return;
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    if (zb->wuqi == 1) {
        putongzidantime = intervalForLevel(zb->isqianghua01);
        fireEvery(putongzidantime, Zid);
    }
    if (zb->wuqi == 3) {
        ziyanzidantime = intervalForLevel(zb->isqianghua02);
        fireEvery(ziyanzidantime, ziyan);
    }
}

void FaSheQi1::fireEvery(float interval, const eng::Template& what) {
    // Time adds up only under weapons 1 and 3, and a switch between them keeps it. An unset
    // template still resets the timer but stays silent.
    a += engine().time().deltaTime;
    if (a > interval) {
        a = 0;
        if (what) engine().instantiate(what, transform().position(), transform().rotation());
        if (ZidanButton* zb = ZidanButton::zidanbuttondanli(); zb && what) yinxiao::kaihuo(zb->wuqi);
    }
}

const eng::ClassInfo& FaSheQi1::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<FaSheQi1>("FaSheQi1", {});
    return info;
}
