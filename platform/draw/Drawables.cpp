/*
 * Converts points between world and canvas units around the camera's position, with one scale for
 * both axes.
 */
#include "platform/draw/Drawables.h"

#include <cmath>

namespace eng {

float Camera::canvasPerWorld() const {
    // Zero, negative, NaN and infinite sizes become 1e-6, so the scale stays finite and above zero
    // and screenToWorld() can divide by it.
    const float o = orthoSize > 1e-6f && std::isfinite(orthoSize) ? orthoSize : 1e-6f;
    return kCanvasHeight / (2.0f * o);
}

// ---------------------------------------------------------------- camera

Camera* Camera::main() {
    Engine* e = Engine::current();
    return e ? e->findComponent<Camera>() : nullptr;
}

Vec2 Camera::worldToScreen(Vec3 w) const {
    const Vec3 c = transform().position();
    const float k = canvasPerWorld();
    return {kCanvasWidth * 0.5f + (w.x - c.x) * k, kCanvasHeight * 0.5f + (w.y - c.y) * k};
}

Vec3 Camera::screenToWorld(Vec2 s) const {
    const Vec3 c = transform().position();
    const float k = canvasPerWorld();
    return {c.x + (s.x - kCanvasWidth * 0.5f) / k, c.y + (s.y - kCanvasHeight * 0.5f) / k, 0};
}

}  // namespace eng
