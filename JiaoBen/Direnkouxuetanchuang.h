// The damage number of one hit: rises above the enemy for a moment and goes.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"
#include "platform/draw/Drawables.h"

class Direnkouxuetanchuang : public eng::Component {
public:
    static eng::LiveInstance<Direnkouxuetanchuang> _direnkouxuetanchuang;  // the newest popup
    static Direnkouxuetanchuang* Drenkouxuetanchuang() { return _direnkouxuetanchuang.get(); }

    eng::Ref<eng::WorldText> quxuetext;
    float kouxueliang = 0;  // minus the damage

    // Shows the amount with one decimal.
    void Kouxue();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
