/*
 * Scales the turn by frame time so its speed does not depend on frame rate; local x and y angles
 * are kept.
 */
#include "JiaoBen/MoFaXuanZhuan01.h"

void MoFaXuanZhuan01::onUpdate() {
    eng::Vec3 a = transform().localEulerAngles();
    a.z += -48 * engine().time().deltaTime;
    transform().setLocalEulerAngles(a);
}

const eng::ClassInfo& MoFaXuanZhuan01::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<MoFaXuanZhuan01>("MoFaXuanZhuan01", {});
    return info;
}
