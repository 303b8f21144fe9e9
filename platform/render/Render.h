// The renderer that draws a frame: the world through the main camera, then
// the UI canvas, in software into an RGBA image, with PNG output.
//
// Depends on: Engine, Ui, Drawables, Image, FreeType (through Font),
// fontconfig (through FontFinder), libpng.
// Offers: Renderer and renderScreenshot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/draw/Drawables.h"
#include "platform/draw/Image.h"
#include "platform/ui/Ui.h"

namespace eng {

// A text the last frame drew: where its lines landed (pixels, y down) and
// the pixel size used, for layout checks.
struct DrawnText {
    const Component* source = nullptr;  // the Label, WorldText or InputField
    std::string text;
    int px = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the union of its lines' boxes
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
    // Threads that draw a frame, the calling one included; 0 for the default
    // (up to 8). The picture is the same with any number.
    void setThreads(int n);
    void render(Engine& engine, int width, int height);
    const Image32& image() const;
    // Every text the last render drew, in drawing order.
    const std::vector<DrawnText>& drawnTexts() const;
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
