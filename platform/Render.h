// World rendering components and the renderer that draws a frame.
//
// No art files exist: sprites are procedural shapes in world units. The main
// camera is orthographic; the world is drawn first (by sorting order, then
// creation order), the UI canvas on top.
//
// Depends on: Engine, Ui. Offers: SpriteRenderer, LineRenderer, WorldText,
// Camera, and the Renderer (software, into an RGBA image, with PNG output).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "Ui.h"

namespace eng {

enum class Shape { Circle, Ring, Rectangle, Triangle, Polygon, Diamond };

// A procedural shape centred on the object, scaled by its world scale and
// turned by its world z rotation. Triangle and polygon point along +y.
class SpriteRenderer : public Component {
public:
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
class LineRenderer : public Component {
public:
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
class WorldText : public Component {
public:
    std::string text;
    float fontSize = 30;  // world units
    Color color{1, 1, 1, 1};
    Color outline{0, 0, 0, 0.8f};
    int sortingOrder = 20;
    bool enabled = true;
};

// The orthographic main camera: shows 2 * orthoSize world units vertically,
// centred on its object's position.
class Camera : public Component {
public:
    float orthoSize = 960;  // half the visible height in world units
    Color background = Color::rgb(24, 30, 40);
    static Camera* main();  // the first shown camera, or nullptr
    // Screen is the canvas (1080 x 1920 units, y up) the world is drawn into.
    Vec2 worldToScreen(Vec3 w) const;
    Vec3 screenToWorld(Vec2 s) const;
};

// An RGBA8 image, rows top to bottom.
struct Image32 {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAABBGGRR in memory order R, G, B, A
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Draws the engine's scene (world, then UI) into an image of the given size.
class Renderer {
public:
    // fontPath empty: found through fontconfig (a font with Chinese glyphs).
    explicit Renderer(std::string fontPath = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool ok() const;                 // false when no usable font was found
    const std::string& error() const;
    void setTextCache(bool on);      // on by default
    void render(Engine& engine, int width, int height);
    const Image32& image() const;
    // Writes the last rendered image as PNG; false (and a message) on failure.
    bool writePng(const std::string& path, std::string* err = nullptr) const;
    // Lines of text held by the cache (it is bounded; for tests and tools).
    size_t textCacheEntries() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Renders the engine's current scene offscreen at w x h pixels and writes it
// as a PNG. A missing font is logged to the engine's log and the frame is
// written without text; false (and a message) only if writing fails.
bool renderScreenshot(Engine& engine, const std::string& path, int w = 540, int h = 960,
                      std::string* err = nullptr);

}  // namespace eng
