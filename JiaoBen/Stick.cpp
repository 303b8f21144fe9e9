/*
 * The scroll view moves the knob, then the drag handler pulls it back inside the circle and keeps
 * that offset in yaoganweizhi.
 */
#include "JiaoBen/Stick.h"

eng::LiveInstance<Stick> Stick::_stick;

void Stick::onCreate() { _stick = this; }

void Stick::onStart() {
    ScrollView::onStart();
    // Without a rect the radius stays 0, and each drag then pins the knob to the centre.
    if (eng::UiRect* r = gameObject().getComponent<eng::UiRect>()) yaoganbanjing = 0.45f * r->rect().w;
}

void Stick::onPointerDown(const eng::PointerEvent& e) { ScrollView::onPointerDown(e); }

void Stick::onDrag(const eng::PointerEvent& e) {
    ScrollView::onDrag(e);
    eng::GameObject* knob = content.get();
    eng::UiRect* kr = knob ? knob->getComponent<eng::UiRect>() : nullptr;
    if (!kr) return;
    yaoganweizhi = {kr->position.x, kr->position.y, 0};
    float len = yaoganweizhi.length();
    // With radius 90, a knob at (120, 160) has length 200 and direction (0.6, 0.8), so it lands at
    // (54, 72).
    if (len > yaoganbanjing) {
        eng::Vec3 dir = len > 1e-5f ? eng::Vec3{yaoganweizhi.x / len, yaoganweizhi.y / len, 0} : eng::Vec3{};
        yaoganweizhi = dir * yaoganbanjing;
        kr->position = {yaoganweizhi.x, yaoganweizhi.y};
    }
}

void Stick::onPointerUp(const eng::PointerEvent& e) {
    ScrollView::onPointerUp(e);
    yaoganweizhi = {0, 0, 0};
}

const eng::ClassInfo& Stick::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Stick>("Stick", {});
    return info;
}
