/*
 * Turns the object about z by a step chosen from the manager's isqianghua05.
 */
#include "JiaoBen/Xuanzhuan.h"

#include "JiaoBen/ZidanButton.h"

void Xuanzhuan::onUpdate() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    float step;
    // Degrees per frame, the sign giving the direction: at 60 frames a second, level 0 turns 480
    // degrees a second.
    switch (zb->isqianghua05) {
        case 0: step = 8; break;
        case 1: step = -5; break;
        case 2: step = 5; break;
        case 3: step = -2.5f; break;
        default: return;
    }
    eng::Vec3 a = transform().localEulerAngles();
    a.z += step;
    transform().setLocalEulerAngles(a);
}

const eng::ClassInfo& Xuanzhuan::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Xuanzhuan>("Xuanzhuan", {});
    return info;
}
