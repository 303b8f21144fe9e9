// The craft's main launcher: fires the selected weapon's projectile by
// itself, and owns the fire-rate upgrade step.
#pragma once

#include "Engine.h"

class FaSheQi : public eng::Component {
public:
    static eng::Ref<FaSheQi> _fasheqi;
    static FaSheQi* fasheqidanli();

    eng::Template zidan, ziyanwuqi, baolie, xuanfeng, xuanfengqianghua01, xuanfengqianghua02, xuanfengqianghua03;
    float fashejiange = 0.5f;
    int32_t zisuhuafei = 10;

    // One fire-rate step (the coins are taken by the caller).
    void fashejg();

    void onCreate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    float t = 0;
};
