#include "platform/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// SSE2 where the target has it (every x86-64); elsewhere (WebAssembly among
// them) the same arithmetic one pixel at a time. Both give the same bytes.
#if defined(__SSE2__) && !defined(ENG_RASTER_PORTABLE)
#include <emmintrin.h>
#define ENG_RASTER_SSE2 1
#endif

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

inline void blendPaint(uint32_t& d, const Paint& p, float cov) { blendPixel(d, p.r, p.g, p.b, alpha255(p.a * cov)); }

#if ENG_RASTER_SSE2
// Four pixels at a time, to the same bytes as blendPixel: the channels in
// 16-bit lanes (255 x 255 fits), the alpha channel blended as a colour of 255,
// which rounds as a + div255(da * (255 - a)) does.
inline __m128i div255x8(__m128i x) {
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

inline __m128i colour16(int r, int g, int b) {
    return _mm_setr_epi16(static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 255,
                          static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 255);
}

// `src` from colour16; `a` four alphas 0..255 in 32-bit lanes.
inline __m128i blend4(__m128i dst, __m128i src, __m128i a) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    __m128i a16 = _mm_packs_epi32(a, a);
    a16 = _mm_unpacklo_epi16(a16, a16);
    const __m128i alo = _mm_unpacklo_epi32(a16, a16), ahi = _mm_unpackhi_epi32(a16, a16);
    const __m128i dlo = _mm_unpacklo_epi8(dst, zero), dhi = _mm_unpackhi_epi8(dst, zero);
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(src, alo), _mm_mullo_epi16(dlo, _mm_sub_epi16(full, alo)));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(src, ahi), _mm_mullo_epi16(dhi, _mm_sub_epi16(full, ahi)));
    return _mm_packus_epi16(div255x8(lo), div255x8(hi));
}

// alpha255 of four values no greater than 1.
inline __m128i alpha4(__m128 a) {
    const __m128 t = _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(t, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

inline __m128i load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

// Blends one colour with one alpha (0..255) over a run of pixels; opaque runs are a plain fill.
inline void blendSpanAlpha(uint32_t* row, int x0, int x1, int r, int g, int b, int a) {
    if (a <= 0 || x1 <= x0) return;
    if (a >= 255) {
        std::fill(row + x0, row + x1, pack(r, g, b, 255));
        return;
    }
    int x = x0;
#if ENG_RASTER_SSE2
    const __m128i src = colour16(r, g, b), av = _mm_set1_epi32(a);
    for (; x + 4 <= x1; x += 4) store4(row + x, blend4(load4(row + x), src, av));
#endif
    for (; x < x1; ++x) blendPixel(row[x], r, g, b, a);
}

inline void blendSpan(uint32_t* row, int x0, int x1, const Paint& p) {
    blendSpanAlpha(row, x0, x1, p.r, p.g, p.b, alpha255(p.a));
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
// When `sameKnown`, every centre in [slo, shi] has the same distance (the
// flat middle of a rounded rectangle's row), so that stretch is shaded once.
struct RowSpan {
    float lo = -3e38f, hi = 3e38f;
    bool innerKnown = false;
    float ilo = 1, ihi = 0;
    bool sameKnown = false;
    float slo = 1, shi = 0;
};

// Rasterises a shape given by its signed distance and its row spans.
// `span(py, reach, interior, row)` fills the row: coverage needs d < reach,
// full coverage (fill and outline alike) d <= interior.
template <class Sdf, class Span>
void drawSdf(Image32& img, IRect box, const ShapeStyle& st, bool convex, Sdf&& sdf, Span&& span) {
    const bool hasOutline = st.outlineWidth > 0 && st.outline.visible();
    const float ow = hasOutline ? st.outlineWidth : 0.0f;
    if (!st.fill.visible() && !hasOutline) return;
    if (st.cutRight < 3.0e38f) box.x1 = std::min(box.x1, toPixel(std::ceil(st.cutRight), box.x0, box.x1));
    if (box.empty()) return;
    const float reach = st.antiAlias ? 0.5f : 0.0f;
    const float interior = st.antiAlias ? -ow - 0.5f : -ow;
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
        const float inner = coverage(d + ow, st.antiAlias) * cut;
        if (inner > 0) blendPaint(px, st.fill, inner);
        if (outer > inner) blendPaint(px, st.outline, outer - inner);
    };

    for (int y = box.y0; y < box.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        RowSpan rs;
        if (!span(py, reach, interior, rs)) continue;
        // Pixels whose centres lie in [lo, hi].
        const int xa = toPixel(std::ceil(rs.lo - 0.5f), box.x0, box.x1);
        const int xb = toPixel(std::floor(rs.hi - 0.5f) + 1, xa, box.x1);
        if (xa >= xb) continue;
        uint32_t* row = img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width);
        auto evaluate = [&](int from, int to) {
            for (int x = from; x < to; ++x) shade(row[x], x, sdf(static_cast<float>(x) + 0.5f, py));
        };
        if (rs.sameKnown && rs.slo <= rs.shi) {
            const int sa = toPixel(std::ceil(rs.slo - 0.5f), xa, xb);
            const int sb = std::min(toPixel(std::floor(rs.shi - 0.5f) + 1, sa, xb), std::max(sa, solidEnd));
            if (sa < sb) {
                // shade() of one distance, nothing cut: its alphas blended as spans.
                const float d = sdf(static_cast<float>(sa) + 0.5f, py);
                const float outer = coverage(d, st.antiAlias);
                int fill = 0, line = 0;
                if (outer > 0 && !hasOutline) {
                    fill = alpha255(st.fill.a * outer);
                } else if (outer > 0) {
                    const float inner = coverage(d + ow, st.antiAlias);
                    if (inner > 0) fill = alpha255(st.fill.a * inner);
                    if (outer > inner) line = alpha255(st.outline.a * (outer - inner));
                }
                evaluate(xa, sa);
                blendSpanAlpha(row, sa, sb, st.fill.r, st.fill.g, st.fill.b, fill);
                blendSpanAlpha(row, sa, sb, st.outline.r, st.outline.g, st.outline.b, line);
                evaluate(sb, xb);
                continue;
            }
        }
        if (rs.innerKnown) {
            int ia = xb, ib = xb;
            if (rs.ilo <= rs.ihi) {
                ia = toPixel(std::ceil(rs.ilo - 0.5f), xa, xb);
                ib = toPixel(std::floor(rs.ihi - 0.5f) + 1, ia, xb);
            }
            if (convex) ib = std::max(ia, std::min(ib, solidEnd));  // the cut edge is shaded per pixel
            evaluate(xa, ia);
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
        for (int x = xa; x < xb; ++x) {
            const float d = sdf(static_cast<float>(x) + 0.5f, py);
            if (d <= interior && x < solidEnd) {
                left = x;
                break;
            }
            shade(row[x], x, d);
        }
        if (left == xb) continue;
        int right = left;  // last fully covered pixel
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

// ------------------------------------------------------------ convex shapes

// An edge of a convex polygon: outward normal, offset, 1 / nx (0 for a level edge).
struct ConvexEdge {
    float nx, ny, c, inv;
};

// What a convex shape paints: alphas come from its distance as drawSdf's
// shading gives them, with nothing cut off.
struct ConvexPaint {
    Paint fill, outline;
    float ow = 0;  // outline width, 0 without one
    bool aa = true;
};

inline void shadeConvexPixel(uint32_t& px, float d, const ConvexPaint& p) {
    const float outer = coverage(d, p.aa);
    if (outer <= 0) return;
    if (p.ow <= 0) {
        blendPaint(px, p.fill, outer);
        return;
    }
    const float inner = coverage(d + p.ow, p.aa);
    if (inner > 0) blendPaint(px, p.fill, inner);
    if (outer > inner) blendPaint(px, p.outline, outer - inner);
}

// The pixels along a convex shape's edges, gathered from its rows and shaded
// one by one from their distances, a few at a time.
class EdgePixels {
public:
    EdgePixels(const ConvexEdge* e, int count, const ConvexPaint& p) : e_(e), count_(count), p_(p) {
#if ENG_RASTER_SSE2
        for (int k = 0; k < count; ++k)
            nx_[k] = _mm_set1_ps(e[k].nx), ny_[k] = _mm_set1_ps(e[k].ny), c_[k] = _mm_set1_ps(e[k].c);
#endif
    }
    ~EdgePixels() { flush(); }

    void add(uint32_t* row, int x0, int x1, float py) {
        for (int x = x0; x < x1; ++x) {
            if (n_ == kBatch) flush();
            at_[n_] = row + x;
            px_[n_] = static_cast<float>(x) + 0.5f;
            py_[n_] = py;
            ++n_;
        }
    }

    void flush() {
#if ENG_RASTER_SSE2
        uint32_t spare[3];
        for (int i = n_; i % 4 != 0; ++i) {  // pad with pixels of our own
            at_[i] = spare + (i % 4) - 1;
            px_[i] = px_[0];
            py_[i] = py_[0];
        }
        const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        const __m128i fillSrc = colour16(p_.fill.r, p_.fill.g, p_.fill.b);
        const __m128i lineSrc = colour16(p_.outline.r, p_.outline.g, p_.outline.b);
        const __m128 fa = _mm_set1_ps(p_.fill.a), oa = _mm_set1_ps(p_.outline.a), ow = _mm_set1_ps(p_.ow);
        const bool aa = p_.aa;
        auto cover = [&](__m128 d) {
            if (aa) return _mm_min_ps(_mm_max_ps(_mm_sub_ps(half, d), zero), one);
            return _mm_and_ps(_mm_cmple_ps(d, zero), one);
        };
        for (int i = 0; i < n_; i += 4) {
            const __m128 px = _mm_loadu_ps(px_ + i), py = _mm_loadu_ps(py_ + i);
            __m128 d = _mm_set1_ps(-3e38f);
            for (int k = 0; k < count_; ++k)
                d = _mm_max_ps(d, _mm_sub_ps(_mm_add_ps(_mm_mul_ps(nx_[k], px), _mm_mul_ps(ny_[k], py)), c_[k]));
            const __m128 outer = cover(d);
            uint32_t* const* at = at_ + i;
            __m128i c = _mm_setr_epi32(static_cast<int>(*at[0]), static_cast<int>(*at[1]), static_cast<int>(*at[2]),
                                       static_cast<int>(*at[3]));
            // An alpha of 0 leaves a pixel as it is: skip the blends that change none of the four.
            auto blend = [](__m128i px, __m128i src, __m128i a) {
                return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF ? px : blend4(px, src, a);
            };
            if (p_.ow <= 0) {
                c = blend(c, fillSrc, alpha4(_mm_mul_ps(fa, outer)));
            } else {
                const __m128 inner = cover(_mm_add_ps(d, ow));
                c = blend(c, fillSrc, alpha4(_mm_mul_ps(fa, inner)));
                c = blend(c, lineSrc, alpha4(_mm_mul_ps(oa, _mm_sub_ps(outer, inner))));
            }
            alignas(16) uint32_t out[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(out), c);
            *at[0] = out[0], *at[1] = out[1], *at[2] = out[2], *at[3] = out[3];
        }
#else
        for (int i = 0; i < n_; ++i) {
            float d = -3e38f;
            for (int k = 0; k < count_; ++k) d = std::max(d, e_[k].nx * px_[i] + e_[k].ny * py_[i] - e_[k].c);
            shadeConvexPixel(*at_[i], d, p_);
        }
#endif
        n_ = 0;
    }

private:
    static constexpr int kBatch = 64;
    const ConvexEdge* e_;
    int count_;
    const ConvexPaint& p_;
    int n_ = 0;
    uint32_t* at_[kBatch + 3];
    float px_[kBatch + 3], py_[kBatch + 3];
#if ENG_RASTER_SSE2
    __m128 nx_[64], ny_[64], c_[64];
#endif
};

// A convex polygon row by row. Along a row the distance is the largest of a
// few linear functions, so the parts whose shading is known are found from
// the edges alone: the inside (the fill), the band of full outline, and on
// rows that cross a level edge the stretch where that edge's distance rules
// (the same shade throughout). Only the pixels between are shaded one by
// one, and each gets exactly the shade drawSdf would give it: the known
// parts keep kSlack from their borders.
// toPixel(std::ceil(v), from, to) and toPixel(std::floor(v) + 1, from, to)
// without the library's rounding calls: the first and the end pixel of the
// centres in [lo, hi] are firstPixel(lo - 0.5) and endPixel(hi - 0.5).
inline int firstPixel(float v, int from, int to) {
    if (!(v > static_cast<float>(from))) return from;
    if (!(v <= static_cast<float>(to - 1))) return to;
    const int i = static_cast<int>(v);
    return static_cast<float>(i) < v ? i + 1 : i;
}
inline int endPixel(float v, int from, int to) {
    if (!(v >= static_cast<float>(from))) return from;
    if (!(v < static_cast<float>(to - 1))) return to;
    const int i = static_cast<int>(v);
    return (static_cast<float>(i) > v ? i - 1 : i) + 1;
}

void drawConvexRows(Image32& img, const IRect& box, const ConvexEdge* e, int count, const ConvexPaint& p) {
    const bool aa = p.aa;
    const float tAny = aa ? 0.5f : 0.0f;    // some coverage: d below (AA) or at most this
    const float tFull = aa ? -0.5f : 0.0f;  // full coverage: d at most this
    const float tInnerAny = tAny - p.ow, tInner = tFull - p.ow;
    // The bounds looked for on each row, each kept kSlack on its safe side:
    // any coverage, the inside, full outline coverage, any fill coverage.
    enum { kAny, kInside, kOuterFull, kInnerAny };
    const float t[4] = {tAny + kSlack, tInner - kSlack, tFull - kSlack, tInnerAny + kSlack};
    // Edges facing right bound a row's ranges on the right, those facing left on the left.
    ConvexEdge right[64], left[64], level[64];
    int nr = 0, nl = 0, nh = 0;
    for (int i = 0; i < count; ++i) {
        if (e[i].inv > 0) right[nr++] = e[i];
        else if (e[i].inv < 0) left[nl++] = e[i];
        else level[nh++] = e[i];
    }
    EdgePixels edge(e, count, p);
#if ENG_RASTER_SSE2
    // The four bounds side by side, one lane each.
    const __m128 tv = _mm_loadu_ps(t), halfv = _mm_set1_ps(0.5f), onev = _mm_set1_ps(1.0f);
    const __m128 boxLo = _mm_set1_ps(static_cast<float>(box.x0)), boxHi = _mm_set1_ps(static_cast<float>(box.x1));
    auto ceil4 = [&](__m128 v) {  // v within int range
        const __m128i i = _mm_cvttps_epi32(v);
        const __m128 f = _mm_cvtepi32_ps(i);
        return _mm_cvttps_epi32(_mm_add_ps(f, _mm_and_ps(_mm_cmplt_ps(f, v), onev)));
    };
    auto floor4 = [&](__m128 v) {
        const __m128i i = _mm_cvttps_epi32(v);
        const __m128 f = _mm_cvtepi32_ps(i);
        return _mm_cvttps_epi32(_mm_sub_ps(f, _mm_and_ps(_mm_cmpgt_ps(f, v), onev)));
    };
    // Each edge's bound, (t - (ny * py - c)) * inv, as a + b * py: rounded
    // differently, by far less than kSlack.
    __m128 ra[64], rb[64], la[64], lb[64];
    for (int i = 0; i < nr; ++i) {
        ra[i] = _mm_mul_ps(_mm_add_ps(tv, _mm_set1_ps(right[i].c)), _mm_set1_ps(right[i].inv));
        rb[i] = _mm_set1_ps(-right[i].ny * right[i].inv);
    }
    for (int i = 0; i < nl; ++i) {
        la[i] = _mm_mul_ps(_mm_add_ps(tv, _mm_set1_ps(left[i].c)), _mm_set1_ps(left[i].inv));
        lb[i] = _mm_set1_ps(-left[i].ny * left[i].inv);
    }
#endif
    for (int y = box.y0; y < box.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        float dLevel = -3e38f;  // the level edges' distance, the same all along the row
        for (int i = 0; i < nh; ++i) dLevel = std::max(dLevel, level[i].ny * py - level[i].c);
        if (dLevel > t[kAny]) continue;
        // Where the sloped edges' distance is at most t[k]: centres in [lo[k], hi[k]], as
        // pixels [first[k], end[k]) within the box; valid[k] false when there are none.
        int first[4], end[4];
        bool valid[4];
#if ENG_RASTER_SSE2
        {
            __m128 lo = _mm_set1_ps(-3e38f), hi = _mm_set1_ps(3e38f);
            const __m128 pyv = _mm_set1_ps(py);
            for (int i = 0; i < nr; ++i) hi = _mm_min_ps(hi, _mm_add_ps(ra[i], _mm_mul_ps(rb[i], pyv)));
            for (int i = 0; i < nl; ++i) lo = _mm_max_ps(lo, _mm_add_ps(la[i], _mm_mul_ps(lb[i], pyv)));
            const int ok = _mm_movemask_ps(_mm_cmple_ps(lo, hi));
            // ceil(clamp(v)) and floor(clamp(v)) + 1, as firstPixel and endPixel give them.
            const __m128i a = ceil4(_mm_min_ps(_mm_max_ps(_mm_sub_ps(lo, halfv), boxLo), boxHi));
            const __m128i b = floor4(_mm_min_ps(_mm_max_ps(_mm_sub_ps(hi, halfv), _mm_sub_ps(boxLo, onev)),
                                                _mm_sub_ps(boxHi, onev)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(first), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(end), b);
            for (int k = 0; k < 4; ++k) valid[k] = (ok >> k) & 1, end[k] += 1;
        }
#else
        {
            float lo[4] = {-3e38f, -3e38f, -3e38f, -3e38f}, hi[4] = {3e38f, 3e38f, 3e38f, 3e38f};
            for (int i = 0; i < nr; ++i) {
                const float b = right[i].ny * py - right[i].c, inv = right[i].inv;
                for (int k = 0; k < 4; ++k) hi[k] = std::min(hi[k], (t[k] - b) * inv);
            }
            for (int i = 0; i < nl; ++i) {
                const float b = left[i].ny * py - left[i].c, inv = left[i].inv;
                for (int k = 0; k < 4; ++k) lo[k] = std::max(lo[k], (t[k] - b) * inv);
            }
            for (int k = 0; k < 4; ++k) {
                valid[k] = lo[k] <= hi[k];
                first[k] = firstPixel(lo[k] - 0.5f, box.x0, box.x1);
                end[k] = endPixel(hi[k] - 0.5f, box.x0, box.x1);
            }
        }
#endif
        if (!valid[kAny]) continue;
        const int xa = first[kAny], xb = std::max(xa, end[kAny]);
        if (xa >= xb) continue;
        auto range = [&](int k, int& a, int& b) {
            a = b = xa;
            if (!valid[k]) return;
            a = std::clamp(first[k], xa, xb);
            b = std::clamp(end[k], a, xb);
        };
        uint32_t* row = img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width);
        // Known stretches in order along the row, each with the alphas it blends.
        struct Part {
            int a, b, fill, line;
        } parts[3];
        int n = 0;
        auto add = [&](int a, int b, int fill, int line) {
            if (a < b) parts[n++] = {a, b, fill, line};
        };
        if (dLevel > t[kInside]) {
            // No inside on this row; where the level edges rule, the distance is dLevel.
            if (nh > 0) {
                const float tl = dLevel - kSlack;
                float l = -3e38f, h = 3e38f;
                for (int i = 0; i < nr; ++i) h = std::min(h, (tl - (right[i].ny * py - right[i].c)) * right[i].inv);
                for (int i = 0; i < nl; ++i) l = std::max(l, (tl - (left[i].ny * py - left[i].c)) * left[i].inv);
                const float outer = coverage(dLevel, aa);
                if (l <= h && outer > 0) {
                    int fill = 0, line = 0;
                    if (p.ow <= 0) {
                        fill = alpha255(p.fill.a * outer);
                    } else {
                        const float inner = coverage(dLevel + p.ow, aa);
                        if (inner > 0) fill = alpha255(p.fill.a * inner);
                        if (outer > inner) line = alpha255(p.outline.a * (outer - inner));
                    }
                    const int la = firstPixel(l - 0.5f, xa, xb);
                    add(la, endPixel(h - 0.5f, la, xb), fill, line);
                }
            }
        } else {
            int fa, fb;
            range(kInside, fa, fb);
            const int fill = alpha255(p.fill.a);
            if (p.ow > 0) {
                const int line = alpha255(p.outline.a);
                int ba = xa, bb = xa, ca = xb, cb = xb;
                if (!(dLevel > t[kOuterFull])) range(kOuterFull, ba, bb);
                if (!(dLevel > t[kInnerAny])) range(kInnerAny, ca, cb);
                if (ca >= cb) ca = cb = bb;  // no fill coverage: all of the band is outline
                const int leftEnd = std::min(bb, ca);
                add(ba, leftEnd, 0, line);
                add(fa, fb, fill, 0);
                add(std::max({ba, cb, leftEnd}), bb, 0, line);
            } else {
                add(fa, fb, fill, 0);
            }
        }
        int x = xa;
        for (int i = 0; i < n; ++i) {
            edge.add(row, x, parts[i].a, py);
            blendSpanAlpha(row, parts[i].a, parts[i].b, p.fill.r, p.fill.g, p.fill.b, parts[i].fill);
            blendSpanAlpha(row, parts[i].a, parts[i].b, p.outline.r, p.outline.g, p.outline.b, parts[i].line);
            x = parts[i].b;
        }
        edge.add(row, x, xb, py);
    }
}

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

namespace {

// A rounded rectangle's signed distance, as drawRoundedRect shades it.
struct RoundedRectDistance {
    float cx, cy, bx, by, r;
    RoundedRectDistance(float x, float y, float w, float h, float radius) {
        const float hw = w * 0.5f, hh = h * 0.5f;
        cx = x + hw, cy = y + hh;
        r = std::clamp(finite(radius) ? radius : 0.0f, 0.0f, std::min(hw, hh));
        bx = hw - r, by = hh - r;
    }
    float operator()(float px, float py) const {
        const float qx = std::fabs(px - cx) - bx, qy = std::fabs(py - cy) - by;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    }
};

}  // namespace

bool roundedRectCovers(const IRect& box, float x, float y, float w, float h, float radius, const ShapeStyle& st) {
    if (box.empty() || !(w > 0 && h > 0) || !finite(x) || !finite(y) || !finite(w) || !finite(h)) return false;
    if (alpha255(st.fill.a) < 255 || !(st.cutRight >= static_cast<float>(box.x1))) return false;
    const bool hasOutline = st.outlineWidth > 0 && st.outline.visible();
    // The distance, as computed, never falls as |px - cx| or |py - cy| grows,
    // so on the box it is largest at a corner pixel; where it is smaller the
    // fill covers more and the outline less. So the corner's shade decides.
    const RoundedRectDistance sdf(x, y, w, h, radius);
    const float x0 = static_cast<float>(box.x0) + 0.5f, x1 = static_cast<float>(box.x1) - 0.5f;
    const float y0 = static_cast<float>(box.y0) + 0.5f, y1 = static_cast<float>(box.y1) - 0.5f;
    const float d = std::max(std::max(sdf(x0, y0), sdf(x1, y0)), std::max(sdf(x0, y1), sdf(x1, y1)));
    const float outer = coverage(d, st.antiAlias);
    if (!hasOutline) return alpha255(st.fill.a * outer) >= 255;
    const float inner = coverage(d + st.outlineWidth, st.antiAlias);
    return alpha255(st.fill.a * inner) >= 255 && outer >= 1 && alpha255(st.outline.a * (outer - inner)) <= 0;
}

void drawRoundedRect(Image32& img, const IRect& clip, float x, float y, float w, float h, float radius,
                     const ShapeStyle& st) {
    if (!(w > 0 && h > 0) || !finite(x) || !finite(y) || !finite(w) || !finite(h)) return;
    const RoundedRectDistance sdf(x, y, w, h, radius);
    const float cx = sdf.cx, cy = sdf.cy, bx = sdf.bx, by = sdf.by, r = sdf.r;
    drawSdf(
        img, bounds(clip, x, y, x + w, y + h), st, true, sdf,
        [=](float py, float reach, float interior, RowSpan& rs) {
            rs.lo = x - reach - 1;
            rs.hi = x + w + reach + 1;
            // Fully covered where qx and, in the corners, the corner's circle allow.
            const float qy = std::fabs(py - cy) - by, t = interior + r - kSlack;
            float inside = -1;
            if (qy <= t) inside = qy <= 0 ? bx + t : bx + std::sqrt(t * t - qy * qy);
            if (inside >= 0) {
                rs.innerKnown = true;
                rs.ilo = cx - inside;
                rs.ihi = cx + inside;
                return true;
            }
            // Elsewhere, where |px - cx| - bx <= min(qy, 0) the distance does not depend on px.
            const float same = bx + std::min(qy, 0.0f) - kSlack;
            rs.sameKnown = same >= 0;
            rs.slo = cx - same;
            rs.shi = cx + same;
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
        if (!finite(p.x) || !finite(p.y)) return;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        sx += p.x, sy += p.y;
    }
    const float mx = sx / static_cast<float>(n), my = sy / static_cast<float>(n);
    using Edge = ConvexEdge;
    Edge edges[64];
    int count = 0;
    for (size_t i = 0; i < n && count < 64; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        float ex = b.x - a.x, ey = b.y - a.y;
        float len = std::sqrt(ex * ex + ey * ey);
        if (len < 1e-5f) continue;
        float nx = ey / len, ny = -ex / len;
        if (nx * (mx - a.x) + ny * (my - a.y) > 0) nx = -nx, ny = -ny;  // point away from the middle
        edges[count++] = {nx, ny, nx * a.x + ny * a.y, std::fabs(nx) < 1e-6f ? 0.0f : 1.0f / nx};
    }
    if (count < 3) return;
    const bool hasOutline = st.outlineWidth > 0 && st.outline.visible();
    if (!(st.cutRight < 3.0e38f)) {
        if (!st.fill.visible() && !hasOutline) return;
        // Only an exactly level edge keeps one distance along a row.
        for (int i = 0; i < count; ++i) edges[i].inv = edges[i].nx == 0 ? 0.0f : 1.0f / edges[i].nx;
        ConvexPaint p;
        p.fill = st.fill;
        p.outline = st.outline;
        p.ow = hasOutline ? st.outlineWidth : 0.0f;
        p.aa = st.antiAlias;
        drawConvexRows(img, bounds(clip, minX, minY, maxX, maxY), edges, count, p);
        return;
    }
    drawSdf(
        img, bounds(clip, minX, minY, maxX, maxY), st, true,
        [&](float px, float py) {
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
                const float out = reach + kSlack - base, in = interior - kSlack - base;
                if (e.inv == 0) {
                    if (out < 0) return false;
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
    const int x1 = static_cast<int>(std::min<int64_t>(clip.x1, int64_t{x} + w));
    const int y1 = static_cast<int>(std::min<int64_t>(clip.y1, int64_t{y} + h));
    if (x1 <= x0 || y1 <= y0) return;
    // Texts come in few alphas (most are opaque): keep the table of the last one.
    thread_local float lutAlpha = -1;
    thread_local int lut[256];
    if (paint.a != lutAlpha) {
        for (int i = 0; i < 256; ++i) lut[i] = alpha255(paint.a * static_cast<float>(i) / 255.0f);
        lutAlpha = paint.a;
    }
#if ENG_RASTER_SSE2
    const __m128i src = colour16(paint.r, paint.g, paint.b);
    const __m128i solid = _mm_set1_epi32(static_cast<int>(pack(paint.r, paint.g, paint.b, 255)));
    const bool opaque = lut[255] >= 255;
#endif
    for (int yy = y0; yy < y1; ++yy) {
        uint32_t* row = img.pixels.data() + static_cast<size_t>(yy) * static_cast<size_t>(img.width);
        const uint8_t* m = mask + static_cast<size_t>(yy - y) * static_cast<size_t>(w) + (x0 - x);
        int xx = x0;
#if ENG_RASTER_SSE2
        // Four at a time; a glyph's mask is mostly clear or solid.
        for (; xx + 4 <= x1; xx += 4, m += 4) {
            uint32_t word;
            std::memcpy(&word, m, 4);
            if (word == 0) continue;
            if (word == 0xFFFFFFFFu && opaque) {
                store4(row + xx, solid);
                continue;
            }
            const __m128i a = _mm_setr_epi32(lut[m[0]], lut[m[1]], lut[m[2]], lut[m[3]]);
            store4(row + xx, blend4(load4(row + xx), src, a));
        }
#endif
        for (; xx < x1; ++xx, ++m)
            if (*m) blendPixel(row[xx], paint.r, paint.g, paint.b, lut[*m]);
    }
}

}  // namespace eng::raster
