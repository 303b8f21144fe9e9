// Lightning segment 3: aims at the craft's target point 3; after its first
// 0.1 s it draws and drops a damage object every frame.
#pragma once

#include "JiaoBen/ShanDianXian.h"
#include "platform/core/LiveInstance.h"

class ShanDian3 : public ShanDianXian {
public:
    static eng::LiveInstance<ShanDian3> _shandian3;
    static ShanDian3* shandiandanli3() { return _shandian3.get(); }

    ShanDian3() : ShanDianXian(false) {}
    void onCreate() override;
    const eng::ClassInfo& classInfo() const override;

protected:
    eng::Vec3 target() const override;
};
