#include "JiaoBen/XinXi.h"

eng::LiveInstance<XinXi> XinXi::_xinxi;

void XinXi::onCreate() { _xinxi = this; }

// A toast lives two seconds of game time, so it waits with the game while
// the shop has it paused.
void XinXi::onStart() { engine().destroy(gameObject(), 2.0f); }

// Rises at 50 units a second along its own up axis; on the canvas that
// moves its rect.
void XinXi::onUpdate() {
    const eng::Vec3 step = transform().up() * (50.0f * engine().time().deltaTime);
    if (auto* r = gameObject().getComponent<eng::UiRect>()) {
        r->position.x += step.x;
        r->position.y += step.y;
    } else {
        transform().translate(step);
    }
}

const eng::ClassInfo& XinXi::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<XinXi>("XinXi", {});
    return info;
}
