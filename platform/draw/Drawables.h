// What the world is drawn from: procedural sprites, line strips, world text
// and the orthographic main camera. Plain components, no drawing library: the
// renderer reads them after a frame.
//
// No art files exist: sprites are procedural shapes in world units. The world
// is drawn first (by sorting order, then creation order), the UI canvas on top.
//
// Depends on: Engine, Ui (Color, the canvas size). Offers: SpriteRenderer,
// LineRenderer, WorldText, Camera.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace eng {

enum class Shape { Circle, Ring, Rectangle, Triangle, Polygon, Diamond };

// A procedural shape centred on the object, scaled by its world scale and
// turned by its world z rotation. Triangle and polygon point along +y.
class SpriteRenderer final : public Component {
public:
    SpriteRenderer() { noFrameHooks_ = true; }
    Shape shape = Shape::Circle;
    Vec2 size{100, 100};   // world units before scale
    Color color{1, 1, 1, 1};
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;
    int sides = 6;          // for Polygon
    float ringWidth = 10;   // for Ring
    int sortingOrder = 0;
    bool enabled = true;
};

// A strip of connected line segments in world space.
class LineRenderer final : public Component {
public:
    LineRenderer() { noFrameHooks_ = true; }
    float width = 6;
    Color color{1, 1, 1, 1};
    int sortingOrder = 10;
    bool enabled = true;
    bool roundJoints = true;  // false: square ends and joints
    bool antiAlias = true;
    int positionCount() const { return static_cast<int>(points_.size()); }
    void setPositionCount(int n) { points_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    void setPosition(int i, Vec3 p) {
        if (i >= 0 && i < positionCount()) points_[static_cast<size_t>(i)] = p;
    }
    Vec3 getPosition(int i) const {
        return i >= 0 && i < positionCount() ? points_[static_cast<size_t>(i)] : Vec3{};
    }

private:
    std::vector<Vec3> points_;
};

// Text placed in the world (damage numbers, hit-point labels), centred.
class WorldText final : public Component {
public:
    WorldText() { noFrameHooks_ = true; }
    std::string text;
    float fontSize = 30;  // world units
    Color color{1, 1, 1, 1};
    Color outline{0, 0, 0, 0.8f};
    int sortingOrder = 20;
    bool enabled = true;
    // In a crowd of decluttered texts, one that would overlap a text drawn
    // over it (a later one in drawing order) is left out; its text stays.
    bool declutter = false;
};

// The orthographic main camera: shows 2 * orthoSize world units vertically,
// centred on its object's position.
class Camera final : public Component {
public:
    Camera() { noFrameHooks_ = true; }
    float orthoSize = 960;  // half the visible height in world units
    Color background = Color::rgb(24, 30, 40);
    static Camera* main();  // the first shown camera, or nullptr
    // Canvas units per world unit at this camera's zoom.
    float canvasPerWorld() const;
    // Screen is the canvas (1080 x 1920 units, y up) the world is drawn into.
    Vec2 worldToScreen(Vec3 w) const;
    Vec3 screenToWorld(Vec2 s) const;
};

}  // namespace eng
