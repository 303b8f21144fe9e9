/*
 * Blends anti-aliased shapes, strips and masks into an Image32, row by row. Rectangles, ellipses,
 * rings and polygons each give drawSdf two lambdas, a signed distance and a row span; it turns
 * distances into coverage and fills the solid middle of convex shapes as a run. Strips go another
 * way: drawStrip gathers coverage in a scratch mask and blendMask applies the paint once. Clip
 * rectangles must lie inside the image, since they alone bound the pixels written. The strip mask
 * and the alpha table of blendMask are kept per thread between calls.
 */
#include "platform/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng::raster {

namespace {

// Rounded division by 255 without a divide, for sums up to 255 * 255: 65025 + 128 = 65153, plus
// 65153 >> 8 = 254, makes 65407, and >> 8 gives 255.
inline int div255(int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

inline int channel(float v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 1) return 255;
    return static_cast<int>(v * 255.0f + 0.5f);
}

// Rounds to nearest, so 0.5 becomes 128. The negated test also catches NaN, whose conversion to
// int would be undefined.
inline int alpha255(float a) {
    if (!(a > 0)) return 0;
    if (a >= 1) return 255;
    return static_cast<int>(a * 255.0f + 0.5f);
}

inline void blendPixel(uint32_t& d, int r, int g, int b, int a) {
    if (a <= 0) return;
    if (a >= 255) {
        d = pack(r, g, b, 255);
        return;
    }
    const uint32_t v = d;
    // The two weights add up to 255, so no channel can overflow its byte. Red 200 at alpha 128
    // over an opaque red 100 gives (25600 + 12700) / 255 = 150, and alpha 128 + 127 = 255: an
    // opaque pixel stays opaque.
    const int ia = 255 - a;
    const int dr = static_cast<int>(v & 255u), dg = static_cast<int>((v >> 8) & 255u);
    const int db = static_cast<int>((v >> 16) & 255u), da = static_cast<int>(v >> 24);
    d = pack(div255(r * a + dr * ia), div255(g * a + dg * ia), div255(b * a + db * ia), a + div255(da * ia));
}

// Coverage scales the alpha while it is still a float, so rounding to 0..255 happens once.
inline void blendPaint(uint32_t& d, const Paint& p, float cov) { blendPixel(d, p.r, p.g, p.b, alpha255(p.a * cov)); }

// Blends one colour over a run of pixels; opaque runs are a plain fill.
void blendSpan(uint32_t* row, int x0, int x1, const Paint& p) {
    const int a = alpha255(p.a);
    if (a <= 0 || x1 <= x0) return;
    if (a >= 255) {
        std::fill(row + x0, row + x1, pack(p.r, p.g, p.b, 255));
        return;
    }
    const int ia = 255 - a;
    // The source products are the same along the run and are computed once. The formula is
    // otherwise that of blendPixel, so a run matches the edge pixels shaded beside it.
    const int pr = p.r * a, pg = p.g * a, pb = p.b * a;
    for (int x = x0; x < x1; ++x) {
        const uint32_t v = row[x];
        const int dr = static_cast<int>(v & 255u), dg = static_cast<int>((v >> 8) & 255u);
        const int db = static_cast<int>((v >> 16) & 255u), da = static_cast<int>(v >> 24);
        row[x] = pack(div255(pr + dr * ia), div255(pg + dg * ia), div255(pb + db * ia), a + div255(da * ia));
    }
}

inline float coverage(float d, bool aa) {
    // Without anti-aliasing the pixel centre decides, and a centre exactly on the edge counts as
    // inside. With it, the distance stands in for the covered share: -0.5 gives 1, 0 gives 0.5 and
    // 0.5 gives 0.
    if (!aa) return d <= 0 ? 1.0f : 0.0f;
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// What one row of a shape looks like to the rasteriser: coverage can be
// nonzero only for pixel centres in [lo, hi]. When `innerKnown`, the centres
// in [ilo, ihi] (empty if ilo > ihi) are fully covered (convex shapes) or
// fully clear (the hole of a ring), so only the pixels along the edges pay
// for a distance.
struct RowSpan {
    float lo = -3e38f, hi = 3e38f;
    bool innerKnown = false;
    float ilo = 1, ihi = 0;
};

// Rasterises a shape given by its signed distance and its row spans.
// `span(py, reach, interior, row)` fills the row: coverage needs d < reach,
// full coverage (fill and outline alike) d <= interior.
template <class Sdf, class Span>
void drawSdf(Image32& img, IRect box, const ShapeStyle& st, bool convex, Sdf&& sdf, Span&& span) {
    // An invisible outline is treated as having no width, so the fill then reaches the shape's
    // edge.
    const bool hasOutline = st.outlineWidth > 0 && st.outline.visible();
    const float ow = hasOutline ? st.outlineWidth : 0.0f;
    if (!st.fill.visible() && !hasOutline) return;
    // A column crossed by the cut is still partly visible, hence the rounding up: cutRight 10.25
    // ends the box at 11.
    if (st.cutRight < 3.0e38f) box.x1 = std::min(box.x1, toPixel(std::ceil(st.cutRight), box.x0, box.x1));
    if (box.empty()) return;
    const float reach = st.antiAlias ? 0.5f : 0.0f;
    // Full coverage must hold for the fill inside the outline, not just for the shape. With a 2
    // pixel outline the fill ends at d = -2, so only d <= -2.5 is solid fill that blendSpan may
    // draw.
    const float interior = st.antiAlias ? -ow - 0.5f : -ow;
    // First column the cut affects. For cutRight 10.25 this is 10, and shade weighs column 10 by
    // 0.25; columns before it need no weight.
    const int solidEnd = st.cutRight < 3.0e38f ? toPixel(std::floor(st.cutRight), box.x0, box.x1) : box.x1;

    auto shade = [&](uint32_t& px, int x, float d) {
        float cut = 1.0f;
        if (x + 1 > solidEnd) cut = std::clamp(st.cutRight - static_cast<float>(x), 0.0f, 1.0f);
        const float outer = coverage(d, st.antiAlias) * cut;
        if (outer <= 0) return;
        if (!hasOutline) {
            blendPaint(px, st.fill, outer);
            return;
        }
        // Adding ow shrinks the shape by the outline's width, so inner is the fill's share and the
        // outline gets the rest. With ow = 2, a pixel at d = -2 has outer 1 and inner 0.5: half
        // fill, then half outline over it.
        const float inner = coverage(d + ow, st.antiAlias) * cut;
        if (inner > 0) blendPaint(px, st.fill, inner);
        if (outer > inner) blendPaint(px, st.outline, outer - inner);
    };

    for (int y = box.y0; y < box.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        RowSpan rs;
        // A span function returns false when the row misses the shape.
        if (!span(py, reach, interior, rs)) continue;
        // Pixels whose centres lie in [lo, hi].
        const int xa = toPixel(std::ceil(rs.lo - 0.5f), box.x0, box.x1);
        // Centres lie at x + 0.5, and the end is exclusive: hi = 5.6 gives floor(5.1) + 1 = 6, so
        // pixel 5 is the last. Using xa as the lower limit keeps the range from running backwards.
        const int xb = toPixel(std::floor(rs.hi - 0.5f) + 1, xa, box.x1);
        if (xa >= xb) continue;
        uint32_t* row = img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width);
        auto evaluate = [&](int from, int to) {
            for (int x = from; x < to; ++x) shade(row[x], x, sdf(static_cast<float>(x) + 0.5f, py));
        };
        if (rs.innerKnown) {
            // With an empty inner range both stay at xb, so the first evaluate takes the whole row
            // and the second nothing.
            int ia = xb, ib = xb;
            if (rs.ilo <= rs.ihi) {
                ia = toPixel(std::ceil(rs.ilo - 0.5f), xa, xb);
                ib = toPixel(std::floor(rs.ihi - 0.5f) + 1, ia, xb);
            }
            if (convex) ib = std::max(ia, std::min(ib, solidEnd));  // the cut edge is shaded per pixel
            evaluate(xa, ia);
            // Only a convex shape has solid fill here. For a ring the inner range is the hole,
            // which is skipped.
            if (convex) blendSpan(row, ia, ib, st.fill);
            evaluate(ib, xb);
            continue;
        }
        if (!convex) {
            evaluate(xa, xb);
            continue;
        }
        // Convex with an unknown middle: shade inwards from both ends until fully covered.
        int left = xb;  // first fully covered pixel
        // Fully covered pixels of a convex shape are contiguous in a row, so once both ends are
        // known no distance is needed between them. Testing solidEnd keeps pixels touched by the
        // cut out of the run.
        for (int x = xa; x < xb; ++x) {
            const float d = sdf(static_cast<float>(x) + 0.5f, py);
            if (d <= interior && x < solidEnd) {
                left = x;
                break;
            }
            shade(row[x], x, d);
        }
        // No solid pixel was found, so the loop above has shaded the whole row already; going on
        // from the right would blend its pixels twice.
        if (left == xb) continue;
        int right = left;  // last fully covered pixel
        // Stops before left, which is known to be solid. If nothing further right is solid, right
        // stays equal to left and the run is one pixel long.
        for (int xr = xb - 1; xr > left; --xr) {
            const float d = sdf(static_cast<float>(xr) + 0.5f, py);
            if (d <= interior && xr < solidEnd) {
                right = xr;
                break;
            }
            shade(row[xr], xr, d);
        }
        blendSpan(row, left, right + 1, st.fill);
    }
}

// The x range of a row inside an ellipse with half axes (a, b) turned by
// (cs, sn) about c: the roots of a quadratic in x.
inline bool ellipseRow(float py, Vec2 c, float a, float b, float cs, float sn, float& lo, float& hi) {
    if (!(a > 0 && b > 0)) return false;
    const float dy = py - c.y;
    const float ia = 1.0f / (a * a), ib = 1.0f / (b * b);
    // Putting the turned coordinates into the ellipse equation gives qa * t^2 + qb * t + qc = 0
    // for t = x - c.x. Unturned with a = 5, b = 3 and dy = 0: qa = 0.04, qb = 0, qc = -1, so r =
    // 0.4 and t = +-0.4 / 0.08 = +-5.
    const float qa = cs * cs * ia + sn * sn * ib;
    const float qb = 2.0f * dy * cs * sn * (ia - ib);
    const float qc = dy * dy * (sn * sn * ia + cs * cs * ib) - 1.0f;
    const float disc = qb * qb - 4.0f * qa * qc;
    // A negative discriminant means the row passes above or below the ellipse.
    if (disc < 0 || !(qa > 0)) return false;
    const float r = std::sqrt(disc);
    lo = c.x + (-qb - r) / (2.0f * qa);
    hi = c.x + (-qb + r) / (2.0f * qa);
    return true;
}

// The x range of a row within radius r of c.
inline bool circleRow(float py, Vec2 c, float r, float& lo, float& hi) {
    const float dy = py - c.y;
    // Half the chord by Pythagoras: r = 5 and dy = 3 give h = 4.
    const float h2 = r * r - dy * dy;
    // Callers subtract from the radius for inner ranges, so it can arrive negative. Squaring would
    // hide that, hence the separate test of r.
    if (!(r > 0) || h2 < 0) return false;
    const float h = std::sqrt(h2);
    lo = c.x - h;
    hi = c.x + h;
    return true;
}

constexpr float kSlack = 0.01f;  // keeps analytic spans on the safe side of rounding

// Signed distance to an axis-aligned ellipse (exact for circles, first
// order otherwise: plenty for a one-pixel edge).
inline float ellipseDistance(float lx, float ly, float rx, float ry) {
    if (rx == ry) return std::sqrt(lx * lx + ly * ly) - rx;
    const float nx = lx / rx, ny = ly / ry;
    // k is 1 on the edge and its gradient has length g / k, so (k - 1) * k / g estimates the
    // distance. For half axes 4 and 2 and the point (5, 0): k = 1.25, g = 0.3125, result 1.
    const float k = std::sqrt(nx * nx + ny * ny);
    const float gx = lx / (rx * rx), gy = ly / (ry * ry);
    const float g = std::sqrt(gx * gx + gy * gy);
    // At the centre the gradient vanishes and the quotient would be 0 / 0; the nearest edge is the
    // shorter half axis away.
    if (g < 1e-6f) return -std::min(rx, ry);
    return (k - 1.0f) * k / g;
}

inline bool finite(float v) { return std::isfinite(v); }

}  // namespace

uint32_t packColor(Color c) { return pack(channel(c.r), channel(c.g), channel(c.b), channel(c.a)); }

// Alpha stays a float so that coverage can scale it later. An alpha that is not finite becomes 0,
// which makes the paint invisible.
Paint::Paint(Color c)
    : r(channel(c.r)), g(channel(c.g)), b(channel(c.b)), a(std::isfinite(c.a) ? std::clamp(c.a, 0.0f, 1.0f) : 0.0f) {}

void fill(Image32& img, const IRect& clip, uint32_t rgba) {
    if (clip.empty()) return;
    // Overwrites the pixels, alpha included, instead of blending.
    for (int y = clip.y0; y < clip.y1; ++y) {
        uint32_t* row = img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width);
        std::fill(row + clip.x0, row + clip.x1, rgba);
    }
}

void fillOutside(Image32& img, const IRect& area, const IRect& keep, uint32_t rgba) {
    // Clamping keep into area leaves four strips that do not overlap: full width above and below,
    // then the two sides in between. If keep misses area altogether, the strips add up to all of
    // area. The limits of area must not be reversed, as std::clamp needs them in order.
    const int ky0 = std::clamp(keep.y0, area.y0, area.y1), ky1 = std::clamp(keep.y1, ky0, area.y1);
    const int kx0 = std::clamp(keep.x0, area.x0, area.x1), kx1 = std::clamp(keep.x1, kx0, area.x1);
    fill(img, {area.x0, area.y0, area.x1, ky0}, rgba);
    fill(img, {area.x0, ky1, area.x1, area.y1}, rgba);
    fill(img, {area.x0, ky0, kx0, ky1}, rgba);
    fill(img, {kx1, ky0, area.x1, ky1}, rgba);
}

IRect bounds(const IRect& clip, float x0, float y0, float x1, float y1) {
    IRect r;
    // Both sides are clamped to the same limits, so a shape wholly outside the clip yields an
    // empty box. Otherwise 2.3 to 5.6 becomes 1 to 7.
    r.x0 = toPixel(std::floor(x0) - 1, clip.x0, clip.x1);
    r.y0 = toPixel(std::floor(y0) - 1, clip.y0, clip.y1);
    r.x1 = toPixel(std::ceil(x1) + 1, clip.x0, clip.x1);
    r.y1 = toPixel(std::ceil(y1) + 1, clip.y0, clip.y1);
    return r;
}

void drawRoundedRect(Image32& img, const IRect& clip, float x, float y, float w, float h, float radius,
                     const ShapeStyle& st) {
    if (!(w > 0 && h > 0) || !finite(x) || !finite(y) || !finite(w) || !finite(h)) return;
    const float hw = w * 0.5f, hh = h * 0.5f;
    const float cx = x + hw, cy = y + hh;
    // A radius beyond half the shorter side is reduced to it: a 20 x 10 box with radius 99 gets r
    // = 5 and round ends.
    const float r = std::clamp(finite(radius) ? radius : 0.0f, 0.0f, std::min(hw, hh));
    const float bx = hw - r, by = hh - r;
    drawSdf(
        img, bounds(clip, x, y, x + w, y + h), st, true,
        [=](float px, float py) {
            // Folds the four corners into one and measures from the box through the corner
            // centres; taking off r then moves the edge outwards. For 20 x 10 with r = 5, bx = 5
            // and by = 0, so a point 10 right of the centre has qx = 5 and distance 0.
            const float qx = std::fabs(px - cx) - bx, qy = std::fabs(py - cy) - by;
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
        },
        [=](float, float reach, float, RowSpan& rs) {
            // innerKnown stays false, so drawSdf finds the solid middle by walking in from both
            // ends.
            rs.lo = x - reach - 1;
            rs.hi = x + w + reach + 1;
            return true;
        });
}

void drawEllipse(Image32& img, const IRect& clip, Vec2 c, float rx, float ry, float angle, const ShapeStyle& st) {
    if (!(rx > 0 && ry > 0) || !finite(c.x) || !finite(c.y) || !finite(rx) || !finite(ry)) return;
    const float cs = std::cos(angle), sn = std::sin(angle);
    // The longer half axis bounds the ellipse at any angle, so the box need not follow the turn.
    const float ext = std::max(rx, ry);
    const IRect box = bounds(clip, c.x - ext, c.y - ext, c.x + ext, c.y + ext);
    if (rx == ry) {  // circles: exact distances, exact spans
        drawSdf(
            img, box, st, true,
            [=](float px, float py) {
                const float dx = px - c.x, dy = py - c.y;
                return std::sqrt(dx * dx + dy * dy) - rx;
            },
            [=](float py, float reach, float interior, RowSpan& rs) {
                // Without an outline and with anti-aliasing, rx = 10 can be touched within radius
                // 10.5 and is solid within 9.5. kSlack widens the first and narrows the second, so
                // rounding cannot put an edge pixel into the solid run.
                if (!circleRow(py, c, rx + reach + kSlack, rs.lo, rs.hi)) return false;
                rs.innerKnown = true;
                if (!circleRow(py, c, rx + interior - kSlack, rs.ilo, rs.ihi)) rs.ilo = 1, rs.ihi = 0;
                return true;
            });
        return;
    }
    // Where the first order distance drops under half a pixel: within the ellipse grown by this factor.
    const float grow = 1.0f + 1.0f / std::min(rx, ry);
    // Half axes 10 and 4 give a factor of 1.25 and spans from a 12.5 x 5 ellipse. No inner range
    // is given, so drawSdf searches for the solid middle.
    drawSdf(
        img, box, st, true,
        [=](float px, float py) {
            const float dx = px - c.x, dy = py - c.y;
            // Turning the offset back by the angle puts the pixel in the ellipse's own axes, which
            // ellipseDistance expects.
            return ellipseDistance(dx * cs + dy * sn, -dx * sn + dy * cs, rx, ry);
        },
        [=](float py, float, float, RowSpan& rs) { return ellipseRow(py, c, rx * grow, ry * grow, cs, sn, rs.lo, rs.hi); });
}

void drawRing(Image32& img, const IRect& clip, Vec2 c, float rx, float ry, float width, float angle,
              const ShapeStyle& st) {
    if (!(rx > 0 && ry > 0) || !finite(c.x) || !finite(c.y) || !finite(rx) || !finite(ry) || !finite(width)) return;
    const float irx = rx - width, iry = ry - width;
    // A band at least as wide as the shorter half axis leaves no hole, so the whole ellipse is
    // drawn.
    if (!(irx > 0 && iry > 0)) {
        drawEllipse(img, clip, c, rx, ry, angle, st);
        return;
    }
    const float cs = std::cos(angle), sn = std::sin(angle);
    const float ext = std::max(rx, ry);
    const IRect box = bounds(clip, c.x - ext, c.y - ext, c.x + ext, c.y + ext);
    if (rx == ry) {
        drawSdf(
            img, box, st, false,
            [=](float px, float py) {
                const float dx = px - c.x, dy = py - c.y;
                // The larger of the two edge distances counts, and it is negative only within the
                // band. With rx = 10 and irx = 8, l = 9 gives -1 and l = 7 gives 1.
                const float l = std::sqrt(dx * dx + dy * dy);
                return std::max(l - rx, irx - l);
            },
            [=](float py, float reach, float, RowSpan& rs) {
                if (!circleRow(py, c, rx + reach + kSlack, rs.lo, rs.hi)) return false;
                rs.innerKnown = true;  // the hole
                // Only pixels further than reach inside the hole are certain to be clear. Where
                // the hole has no such part, the empty range makes drawSdf evaluate the whole row.
                if (!circleRow(py, c, irx - reach - kSlack, rs.ilo, rs.ihi)) rs.ilo = 1, rs.ihi = 0;
                return true;
            });
        return;
    }
    const float grow = 1.0f + 1.0f / std::min(rx, ry);
    // The counterpart of grow for the hole. With an inner half axis of 1 or less it is zero or
    // negative; ellipseRow then refuses, and no pixel is skipped as clear.
    const float shrink = 1.0f - 1.0f / std::min(irx, iry);
    drawSdf(
        img, box, st, false,
        [=](float px, float py) {
            const float dx = px - c.x, dy = py - c.y;
            // Both ellipses share centre and angle, so one turn serves both. Negating the inner
            // distance makes the hole count as outside.
            const float lx = dx * cs + dy * sn, ly = -dx * sn + dy * cs;
            return std::max(ellipseDistance(lx, ly, rx, ry), -ellipseDistance(lx, ly, irx, iry));
        },
        [=](float py, float, float, RowSpan& rs) {
            if (!ellipseRow(py, c, rx * grow, ry * grow, cs, sn, rs.lo, rs.hi)) return false;
            rs.innerKnown = true;
            if (!ellipseRow(py, c, irx * shrink, iry * shrink, cs, sn, rs.ilo, rs.ihi)) rs.ilo = 1, rs.ihi = 0;
            return true;
        });
}

void drawConvex(Image32& img, const IRect& clip, const Vec2* pts, size_t n, const ShapeStyle& st) {
    if (n < 3) return;
    float minX = 3e38f, minY = 3e38f, maxX = -3e38f, maxY = -3e38f, sx = 0, sy = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = pts[i];
        // One corner that is not finite drops the whole polygon.
        if (!finite(p.x) || !finite(p.y)) return;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        sx += p.x, sy += p.y;
    }
    // The mean of the corners lies inside a convex polygon, so it tells which side of an edge is
    // inward for either winding.
    const float mx = sx / static_cast<float>(n), my = sy / static_cast<float>(n);
    struct Edge {
        float nx, ny, c, inv;  // outward normal, offset, 1 / nx (0 if the edge is level)
    };
    Edge edges[64];
    int count = 0;
    for (size_t i = 0; i < n && count < 64; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        float ex = b.x - a.x, ey = b.y - a.y;
        float len = std::sqrt(ex * ex + ey * ey);
        // Repeated corners give an edge without direction; skipping it avoids a division by zero
        // in the normal.
        if (len < 1e-5f) continue;
        float nx = ey / len, ny = -ex / len;
        if (nx * (mx - a.x) + ny * (my - a.y) > 0) nx = -nx, ny = -ny;  // point away from the middle
        // The distance to an edge is nx * x + ny * y - c. A right-hand edge at x = 8 has normal
        // (1, 0) and c = 8, so x = 7 lies at -1.
        edges[count++] = {nx, ny, nx * a.x + ny * a.y, std::fabs(nx) < 1e-6f ? 0.0f : 1.0f / nx};
    }
    if (count < 3) return;
    drawSdf(
        img, bounds(clip, minX, minY, maxX, maxY), st, true,
        [&](float px, float py) {
            // The largest edge distance decides. Beyond a corner it is less than the true
            // distance, which keeps corners pointed.
            float d = -3e38f;
            for (int i = 0; i < count; ++i) d = std::max(d, edges[i].nx * px + edges[i].ny * py - edges[i].c);
            return d;
        },
        // Distances are linear along a row, so each edge bounds both ranges directly.
        [&](float py, float reach, float interior, RowSpan& rs) {
            float lo = -3e38f, hi = 3e38f, ilo = -3e38f, ihi = 3e38f;
            for (int i = 0; i < count; ++i) {
                const Edge& e = edges[i];
                const float base = e.ny * py - e.c;  // d = nx * x + base
                // Solves nx * x + base <= limit for x. For the edge at x = 8 with base = -8, reach
                // 0.5 gives hi = 8.51 and interior -0.5 gives ihi = 7.49. A negative nx turns the
                // inequality round and bounds the left side.
                const float out = reach + kSlack - base, in = interior - kSlack - base;
                // The distance to a level edge is the same along the row, so it rules out all of
                // the row or none of it.
                if (e.inv == 0) {
                    if (out < 0) return false;
                    // Sloping edges can only raise ilo and lower ihi, so a range emptied here
                    // stays empty.
                    if (in < 0) ilo = 1, ihi = 0;
                } else if (e.inv > 0) {
                    hi = std::min(hi, out * e.inv);
                    ihi = std::min(ihi, in * e.inv);
                } else {
                    lo = std::max(lo, out * e.inv);
                    ilo = std::max(ilo, in * e.inv);
                }
            }
            if (lo > hi) return false;
            rs.lo = lo, rs.hi = hi;
            rs.innerKnown = true;
            rs.ilo = ilo, rs.ihi = ihi;
            return true;
        });
}

void drawStrip(Image32& img, const IRect& clip, const Vec2* pts, size_t n, float width, bool roundJoints,
               bool antiAlias, Paint paint) {
    if (n < 2 || !paint.visible() || !(width > 0) || !finite(width)) return;
    if (width < 1.0f) {  // hairlines: keep one pixel and fade instead of breaking up
        // A width of 0.25 is drawn one pixel wide at a quarter of the alpha.
        paint.a *= width;
        width = 1.0f;
    }
    const float hw = width * 0.5f;
    float minX = 3e38f, minY = 3e38f, maxX = -3e38f, maxY = -3e38f;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = pts[i];
        if (!finite(p.x) || !finite(p.y)) return;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const IRect box = bounds(clip, minX - hw, minY - hw, maxX + hw, maxY + hw);
    if (box.empty()) return;
    const int bw = box.x1 - box.x0, bh = box.y1 - box.y0;
    thread_local std::vector<uint8_t> cov;
    // The vector keeps its memory between strips on a thread; the zeros are needed because the
    // loops below only ever raise a cell.
    cov.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);

    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2 a = pts[i], b = pts[i + 1];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len = std::sqrt(ex * ex + ey * ey);
        // Repeated points have no direction, so the x axis is used; the segment then becomes a dot
        // instead of a division by zero.
        const float ux = len > 1e-6f ? ex / len : 1.0f, uy = len > 1e-6f ? ey / len : 0.0f;
        const IRect sb = bounds(box, std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hw, std::max(a.x, b.x) + hw,
                                std::max(a.y, b.y) + hw);
        for (int y = sb.y0; y < sb.y1; ++y) {
            uint8_t* crow = cov.data() + static_cast<size_t>(y - box.y0) * static_cast<size_t>(bw);
            const float py = static_cast<float>(y) + 0.5f;
            for (int x = sb.x0; x < sb.x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const float rx = px - a.x, ry = py - a.y;
                // u runs along the segment from a, v across it.
                const float u = rx * ux + ry * uy, v = -rx * uy + ry * ux;
                float d;
                if (roundJoints) {
                    // Clamping u picks the nearest point on the segment, which rounds off both
                    // ends with radius hw.
                    const float t = std::clamp(u, 0.0f, len);
                    const float qx = u - t;
                    d = std::sqrt(qx * qx + v * v) - hw;
                } else {
                    const float qx = std::fabs(u - len * 0.5f) - (len * 0.5f + hw), qy = std::fabs(v) - hw;
                    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                    d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f);
                }
                const int c = static_cast<int>(coverage(d, antiAlias) * 255.0f + 0.5f);
                uint8_t& cell = crow[x - box.x0];
                // Keeps the highest coverage instead of adding: a joint pixel covered 128 by one
                // segment and 255 by the next ends at 255.
                if (c > cell) cell = static_cast<uint8_t>(c);
            }
        }
    }
    // The paint is applied once, after all segments are merged. The mask's corner is that of box,
    // which already lies within clip.
    blendMask(img, clip, cov.data(), bw, bh, box.x0, box.y0, paint);
}

void blendMask(Image32& img, const IRect& clip, const uint8_t* mask, int w, int h, int x, int y, Paint paint) {
    if (!paint.visible() || w <= 0 || h <= 0) return;
    const int x0 = std::max(clip.x0, x), y0 = std::max(clip.y0, y);
    // x + w could overflow an int for a mask placed far to the right; after the minimum with the
    // clip the value fits again.
    const int x1 = static_cast<int>(std::min<int64_t>(clip.x1, int64_t{x} + w));
    const int y1 = static_cast<int>(std::min<int64_t>(clip.y1, int64_t{y} + h));
    if (x1 <= x0 || y1 <= y0) return;
    // Texts come in few alphas (most are opaque): keep the table of the last one.
    thread_local float lutAlpha = -1;
    thread_local int lut[256];
    // The table depends on alpha alone, so colours can change without rebuilding it. The initial
    // -1 matches no visible paint, so the first call on a thread fills it. At alpha 0.5, mask
    // value 128 maps to 64.
    if (paint.a != lutAlpha) {
        for (int i = 0; i < 256; ++i) lut[i] = alpha255(paint.a * static_cast<float>(i) / 255.0f);
        lutAlpha = paint.a;
    }
    for (int yy = y0; yy < y1; ++yy) {
        uint32_t* row = img.pixels.data() + static_cast<size_t>(yy) * static_cast<size_t>(img.width);
        // Skips the clipped part of the mask: with x = -3 and a clip starting at 0, each row
        // begins at its fourth byte.
        const uint8_t* m = mask + static_cast<size_t>(yy - y) * static_cast<size_t>(w) + (x0 - x);
        for (int xx = x0; xx < x1; ++xx, ++m)
            if (*m) blendPixel(row[xx], paint.r, paint.g, paint.b, lut[*m]);
    }
}

}  // namespace eng::raster
