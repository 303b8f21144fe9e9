// The primary lightning segment: aims at the craft's nearest enemy, draws every
// frame and drops a damage object every 0.1 s.
#pragma once

#include "JiaoBen/ShanDianXian.h"
#include "platform/core/LiveInstance.h"

class ShanDian : public ShanDianXian {
public:
    static eng::LiveInstance<ShanDian> _shandian;
    static ShanDian* shandiandanli() { return _shandian.get(); }

    ShanDian() : ShanDianXian(true) {}
    void onCreate() override;
    const eng::ClassInfo& classInfo() const override;

protected:
    eng::Vec3 target() const override;
};
