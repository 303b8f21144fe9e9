/*
 * Scales the z turn by the frame's time: a frame of 0.02 seconds adds 1.8 degrees.
 */
#include "JiaoBen/Zhujixuanzhuan.h"

void Zhujixuanzhuan::onUpdate() {
    eng::Vec3 a = transform().localEulerAngles();
    a.z += 90 * engine().time().deltaTime;
    transform().setLocalEulerAngles(a);
}

const eng::ClassInfo& Zhujixuanzhuan::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Zhujixuanzhuan>("Zhujixuanzhuan", {});
    return info;
}
