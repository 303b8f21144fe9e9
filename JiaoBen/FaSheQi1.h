// A secondary launcher of the normal rounds and of the blade: its cadence
// follows only the enhancement level of the selected weapon. It sits on the
// enhancement visuals and on the extra cannons.
#pragma once

#include "platform/core/Engine.h"

class FaSheQi1 : public eng::Component {
public:
    eng::Template Zid;    // fired with the normal rounds
    eng::Template ziyan;  // fired with the blade

    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    float a = 0;  // shared by both weapons
    float putongzidantime = 0.3f;
    float ziyanzidantime = 0.3f;

    static float intervalForLevel(int32_t level);
    // Fires once the shared time passes `interval`.
    void fireEvery(float interval, const eng::Template& what);
};
