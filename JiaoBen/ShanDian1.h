// Lightning segment 1: aims at the craft's target point 1; after its first
// 0.1 s it draws and drops a damage object every frame.
#pragma once

#include "JiaoBen/ShanDianXian.h"
#include "platform/core/LiveInstance.h"

class ShanDian1 : public ShanDianXian {
public:
    static eng::LiveInstance<ShanDian1> _shandian1;
    static ShanDian1* shandiandanli1() { return _shandian1.get(); }

    ShanDian1() : ShanDianXian(false) {}
    void onCreate() override;
    const eng::ClassInfo& classInfo() const override;

protected:
    eng::Vec3 target() const override;
};
