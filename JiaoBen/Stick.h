// The on-screen joystick: a scroll view whose knob (its content) is dragged
// and held inside a circle. Its vector is what moves the craft.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"
#include "platform/ui/Ui.h"

class Stick : public eng::ScrollView {
public:
    static eng::LiveInstance<Stick> _stick;
    static Stick* stick1() { return _stick.get(); }

    float yaoganbanjing = 0;   // radius, canvas units
    eng::Vec3 yaoganweizhi;    // the knob's offset from the centre, at most the radius long

    void onCreate() override;
    void onStart() override;
    void onPointerDown(const eng::PointerEvent& e) override;
    void onDrag(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;
    const eng::ClassInfo& classInfo() const override;
};
