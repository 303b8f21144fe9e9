/*
 * Builds, blends and applies rotations and turns them back into angles, and steps a point across
 * the plane. euler() and slerp() end in normalized() because rotate() never divides by the length:
 * a longer quaternion would also scale the vector. euler() and eulerAngles() share one axis order,
 * so they must change together.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace eng {

Quat Quat::euler(float degX, float degY, float degZ) {
    float hx = degX * kDeg2Rad * 0.5f, hy = degY * kDeg2Rad * 0.5f, hz = degZ * kDeg2Rad * 0.5f;
    Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
    Quat qy{0, std::sin(hy), 0, std::cos(hy)};
    Quat qz{0, 0, std::sin(hz), std::cos(hz)};
    return (qy * qx * qz).normalized();
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // Dividing by a near-zero length would give infinities or NaN.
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
    // q and -q are the same turn; flipping b picks the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Under about 1.8 degrees of theta its sine nears zero as a divisor, so a straight blend
    // stands in.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    float sinT = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / sinT, wb = std::sin(t * theta) / sinT;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative such as -0.000001 plus 360 rounds to 360.0f itself, which has to become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): rotation order y * x * z.
    float sinX = 2.0f * (w * x - y * z);
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // Near 90 degrees about x, the y and z turns share one axis, so y takes the whole turn and z
    // stays 0.
    if (std::fabs(sinX) > 0.9999f) {
        ex = std::asin(sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Vec3 moveTowards2D(Vec3 from, Vec3 to, float step) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float sq = dx * dx + dy * dy;
    // Squaring hides the sign, so a negative step is kept out here and moves away from `to`. From
    // (0, 0) to (3, 4) with step 2: 25 > 4, dist is 5, giving (1.2, 1.6).
    if (sq == 0 || (step >= 0 && sq <= step * step)) return {to.x, to.y, 0};
    const float dist = std::sqrt(sq);
    return {from.x + dx / dist * step, from.y + dy / dist * step, 0};
}

}  // namespace eng
