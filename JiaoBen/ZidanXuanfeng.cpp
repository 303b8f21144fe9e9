/*
 * Moves a projectile along its own facing every frame until the engine removes it after 1.5 s,
 * roughly 120 units on.
 */
#include "JiaoBen/ZidanXuanfeng.h"

namespace {
constexpr float kSpeed = 80;
constexpr float kLifetime = 1.5f;
constexpr float kSlidePerFrame = 0.1f;  // per frame, not per second
}  // namespace

void ZidanXuanfeng::onStart() {
    speed = kSpeed;
    engine().destroy(gameObject(), kLifetime);
}

void ZidanXuanfeng::onUpdate() {
    eng::Transform& tr = transform();
    // At 60 frames a second the slide makes 6 units a second, at 30 only 3; the forward 80 holds
    // at both.
    tr.translate(tr.rotation().rotate({kSlidePerFrame, speed * engine().time().deltaTime, 0}));
}

const eng::ClassInfo& ZidanXuanfeng::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ZidanXuanfeng>("ZidanXuanfeng", {});
    return info;
}
