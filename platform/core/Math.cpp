/*
 * Computes trigonometry from plain arithmetic and builds the rotation helpers on it. Sine and
 * cosine fold the angle to about pi/4 around zero, evaluate a short series, then pick kernel and
 * sign from the quadrant. Arc sine and arc cosine go through portableAtan2, which keeps the ratio
 * it hands to its own series at 1 or below. The quaternion conversions and slerp use the float
 * forms of these functions.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <array>
#include <limits>

namespace eng {

namespace {

// pi/2 in three parts, each exact in a double, for the reduction x - k pi/2.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050650619224932e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kPiD = 3.14159265358979323846;

// Taylor series on |r| <= pi/4, far past the precision of a double there.
double sinKernel(double r) {
    const double r2 = r * r;
    double t = 1.0 / 6227020800.0;  // 1/13!
    t = t * r2 - 1.0 / 39916800.0;
    t = t * r2 + 1.0 / 362880.0;
    t = t * r2 - 1.0 / 5040.0;
    t = t * r2 + 1.0 / 120.0;
    t = t * r2 - 1.0 / 6.0;
    // r is added last, so for small angles the result keeps the full precision of r and the series
    // is only a correction.
    return r + r * r2 * t;
}

double cosKernel(double r) {
    const double r2 = r * r;
    double t = 1.0 / 87178291200.0;  // 1/14!
    t = t * r2 - 1.0 / 479001600.0;
    t = t * r2 + 1.0 / 3628800.0;
    t = t * r2 - 1.0 / 40320.0;
    t = t * r2 + 1.0 / 720.0;
    t = t * r2 - 1.0 / 24.0;
    t = t * r2 + 0.5;
    return 1.0 - r2 * t;
}

// x = k pi/2 + r with |r| <= pi/4 (and a little), for the angles a game meets.
double reduce(double x, long long& k) {
    const double q = std::nearbyint(x / kHalfPi);
    k = static_cast<long long>(q);
    // Largest part first: x and q * kHalfPi1 nearly cancel, and the two small parts then restore
    // digits that a single rounded pi/2 would lose.
    return ((x - q * kHalfPi1) - q * kHalfPi2) - q * kHalfPi3;
}

// atan on |x| <= 1: two halvings of the angle bring it under tan(pi/16), then the series.
// The series' coefficients (-1)^n / (2n + 1), worked out once by the compiler.
constexpr auto kAtanTerms = [] {
    std::array<double, 16> t{};
    double sign = 1;
    for (int n = 0; n < 16; ++n, sign = -sign) t[size_t(n)] = sign / static_cast<double>(2 * n + 1);
    return t;
}();

double atanUnit(double x) {
    // Each pass uses tan(a/2) = tan(a) / (1 + sqrt(1 + tan(a)^2)): 1 becomes 0.4142, then 0.1989.
    // The factor 4 in the result undoes both halvings.
    for (int i = 0; i < 2; ++i) x = x / (1.0 + std::sqrt(1.0 + x * x));
    const double x2 = x * x;
    double t = 0;
    for (int n = 15; n >= 0; --n) t = t * x2 + kAtanTerms[size_t(n)];
    return 4.0 * x * t;
}

}  // namespace

double portableSin(double x) {
    if (!std::isfinite(x)) return x - x;  // NaN
    long long k = 0;
    const double r = reduce(x, k);
    // The low two bits give the quadrant for negative k too: x = -pi/2 has k = -1, -1 & 3 is 3,
    // and -cosKernel(0) is -1.
    switch (k & 3) {
        case 0: return sinKernel(r);
        case 1: return cosKernel(r);
        case 2: return -sinKernel(r);
        default: return -cosKernel(r);
    }
}

double portableCos(double x) {
    if (!std::isfinite(x)) return x - x;
    long long k = 0;
    const double r = reduce(x, k);
    switch (k & 3) {
        case 0: return cosKernel(r);
        case 1: return -sinKernel(r);
        case 2: return -cosKernel(r);
        default: return sinKernel(r);
    }
}

double portableAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    // Signed zeros count: a negative x, -0 included, gives pi with the sign of y, otherwise y
    // itself comes back as a zero.
    if (y == 0) return std::signbit(x) ? std::copysign(kPiD, y) : y;
    if (x == 0) return std::copysign(kHalfPi, y);
    if (std::isinf(x) || std::isinf(y)) {
        // Infinities are settled here because inf / inf would be NaN. Two infinite arguments count
        // as a diagonal, pi/4 or 3 pi/4.
        const double a = std::isinf(x) ? (std::isinf(y) ? kPiD / 4 : 0.0) : kHalfPi;
        return std::copysign(std::signbit(x) ? kPiD - a : a, y);
    }
    const double ax = std::fabs(x), ay = std::fabs(y);
    // Dividing the smaller by the larger keeps the argument within atanUnit's range. The angle is
    // found in the first quadrant, then mirrored: y = 1, x = -1 gives pi/4, then 3 pi/4.
    double a = ay <= ax ? atanUnit(ay / ax) : kHalfPi - atanUnit(ax / ay);
    if (std::signbit(x)) a = kPiD - a;
    return std::copysign(a, y);
}

double portableAsin(double x) {
    // Written as a negated range test so that NaN is caught as well.
    if (!(x >= -1 && x <= 1)) return std::numeric_limits<double>::quiet_NaN();
    // The factored form of 1 - x * x loses less precision when x is near 1 or -1.
    return portableAtan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double portableAcos(double x) {
    if (!(x >= -1 && x <= 1)) return std::numeric_limits<double>::quiet_NaN();
    return portableAtan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

Quat Quat::euler(float degX, float degY, float degZ) {
    float hx = degX * kDeg2Rad * 0.5f, hy = degY * kDeg2Rad * 0.5f, hz = degZ * kDeg2Rad * 0.5f;
    Quat qx{portableSin(hx), 0, 0, portableCos(hx)};
    Quat qy{0, portableSin(hy), 0, portableCos(hy)};
    Quat qz{0, 0, portableSin(hz), portableCos(hz)};
    // The rightmost factor acts first on a vector; eulerAngles relies on this order.
    return (qy * qx * qz).normalized();
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // Too short to hold a direction; dividing would blow up rounding noise or give NaN.
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::rotate(Vec3 v) const {
    // No turn, as for most objects (the sum below would give v too, up to
    // the sign of a zero).
    if (w == 1 && x == 0 && y == 0 && z == 0) return v;
    // v' = q v q*, expanded.
    Vec3 u{x, y, z};
    float s = w;
    auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    return u * (2.0f * dot(u, v)) + v * (s * s - dot(u, u)) + cross(u, v) * (2.0f * s);
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = dot(a, b);
    // q and -q are the same rotation, so flipping b selects the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations are blended linearly, since sinT below would be close to zero as a
    // divisor.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = portableAcos(std::clamp(d, -1.0f, 1.0f));
    float sinT = portableSin(theta);
    float wa = portableSin((1 - t) * theta) / sinT, wb = portableSin(t * theta) / sinT;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): rotation order y * x * z.
    float sinX = 2.0f * (w * x - y * z);
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // Near 90 degrees of x, the y and z turns share an axis and the usual atan2 arguments shrink
    // towards zero. z is set to 0 and y carries the whole turn.
    if (std::fabs(sinX) > 0.9999f) {
        ex = portableAsin(sinX);
        ey = portableAtan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    } else {
        ex = portableAsin(sinX);
        ey = portableAtan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = portableAtan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Vec3 moveTowards2D(Vec3 from, Vec3 to, float step) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float sq = dx * dx + dy * dy;
    // The sq == 0 test also prevents a division by zero below. A negative step skips the landing
    // test, as squaring would hide its sign, and moves away from the target.
    if (sq == 0 || (step >= 0 && sq <= step * step)) return {to.x, to.y, 0};
    const float dist = std::sqrt(sq);
    return {from.x + dx / dist * step, from.y + dy / dist * step, 0};
}

}  // namespace eng
