// Lightning segment 2: aims at the craft's target point 2; after its first
// 0.1 s it draws and drops a damage object every frame.
#pragma once

#include "JiaoBen/ShanDianXian.h"
#include "platform/core/LiveInstance.h"

class ShanDian2 : public ShanDianXian {
public:
    static eng::LiveInstance<ShanDian2> _shandian2;
    static ShanDian2* shandiandanli2() { return _shandian2.get(); }

    ShanDian2() : ShanDianXian(false) {}
    void onCreate() override;
    const eng::ClassInfo& classInfo() const override;

protected:
    eng::Vec3 target() const override;
};
