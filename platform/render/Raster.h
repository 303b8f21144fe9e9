// Pixel-level drawing into an Image32: anti-aliased shapes described by a
// signed distance (in pixels, negative inside), spans, 8-bit masks and line
// strips, all blended with straight alpha and clipped to a pixel rectangle.
//
// Coordinates here are image pixels, y down; pixel (x, y) covers
// [x, x + 1) x [y, y + 1) and is sampled at its centre.
//
// Depends on: Image, Math. Offers: the primitives the Renderer
// composes a frame from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/draw/Image.h"

namespace eng::raster {

// Half-open pixel rectangle.
struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Saturating float -> int for pixel coordinates (NaN goes to lo).
inline int toPixel(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo))) return lo;
    if (!(v < static_cast<float>(hi))) return hi;
    return static_cast<int>(v);
}

inline uint32_t pack(int r, int g, int b, int a) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
           (static_cast<uint32_t>(a) << 24);
}
uint32_t packColor(Color c);  // clamped, alpha included

// A colour ready for blending: channels 0..255, alpha 0..1.
struct Paint {
    int r = 255, g = 255, b = 255;
    float a = 1;
    Paint() = default;
    explicit Paint(Color c);
    bool visible() const { return a > 0.002f; }
};

void fill(Image32& img, const IRect& clip, uint32_t rgba);
// Fills the part of `area` outside `keep`.
void fillOutside(Image32& img, const IRect& area, const IRect& keep, uint32_t rgba);

// The pixel box covering [x0, x1] x [y0, y1] (one pixel of margin for the
// anti-aliased edge), clipped.
IRect bounds(const IRect& clip, float x0, float y0, float x1, float y1);

// Filled shape with an optional outline band inside its edge. `cutRight`
// keeps only the part left of that x (the fill amount of UI images).
struct ShapeStyle {
    Paint fill;
    Paint outline;
    float outlineWidth = 0;  // pixels
    float cutRight = 3.0e38f;
    bool antiAlias = true;
};

void drawRoundedRect(Image32& img, const IRect& clip, float x, float y, float w, float h, float radius,
                     const ShapeStyle& st);
// Whether drawRoundedRect with these arguments paints every pixel of `box`
// in its fill at full alpha, so nothing drawn there before it shows.
bool roundedRectCovers(const IRect& box, float x, float y, float w, float h, float radius, const ShapeStyle& st);
// An ellipse with half axes rx, ry turned by `angle` (radians, y down: clockwise on screen).
void drawEllipse(Image32& img, const IRect& clip, Vec2 c, float rx, float ry, float angle, const ShapeStyle& st);
// The band between an outer ellipse and one `width` pixels inside it.
void drawRing(Image32& img, const IRect& clip, Vec2 c, float rx, float ry, float width, float angle,
              const ShapeStyle& st);
// A convex polygon (any winding) in pixels, at most 64 corners.
void drawConvex(Image32& img, const IRect& clip, const Vec2* pts, size_t n, const ShapeStyle& st);

// A strip through pts (pixels) of the given full width. Overlaps at the
// joints are covered once, so translucent strips stay even.
void drawStrip(Image32& img, const IRect& clip, const Vec2* pts, size_t n, float width, bool roundJoints,
               bool antiAlias, Paint paint);

// An 8-bit coverage mask with its top-left corner at (x, y).
void blendMask(Image32& img, const IRect& clip, const uint8_t* mask, int w, int h, int x, int y, Paint paint);

}  // namespace eng::raster
