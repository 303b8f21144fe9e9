/*
 * Scales the turn by frame time, so a 0.5 s frame takes 2 degrees off the local z angle.
 */
#include "JiaoBen/MoFaXuanZhuan02.h"

void MoFaXuanZhuan02::onUpdate() {
    eng::Vec3 a = transform().localEulerAngles();
    a.z += -4 * engine().time().deltaTime;
    transform().setLocalEulerAngles(a);
}

const eng::ClassInfo& MoFaXuanZhuan02::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<MoFaXuanZhuan02>("MoFaXuanZhuan02", {});
    return info;
}
