// Small value types for positions, rotations and colours.
// Depends on nothing but <cmath>; used by every layer.
#pragma once

#include <cmath>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// Sine, cosine and their inverses that give the same bits on every C library
// (the C libraries' own differ in the last place, and a run of the game would
// part from the same run elsewhere). Worked out in double precision from
// additions, multiplications, divisions and square roots only, all of which
// IEEE 754 fixes exactly; accurate to within an ulp of the float result.
double portableSin(double x);
double portableCos(double x);
double portableAtan2(double y, double x);
double portableAsin(double x);  // x in [-1, 1]
double portableAcos(double x);  // x in [-1, 1]
inline float portableSin(float x) { return static_cast<float>(portableSin(static_cast<double>(x))); }
inline float portableCos(float x) { return static_cast<float>(portableCos(static_cast<double>(x))); }
inline float portableAtan2(float y, float x) {
    return static_cast<float>(portableAtan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float portableAsin(float x) { return static_cast<float>(portableAsin(static_cast<double>(x))); }
inline float portableAcos(float x) { return static_cast<float>(portableAcos(static_cast<double>(x))); }

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
};

inline Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Straight from `from` towards `to` in the plane by at most `step`, landing
// on `to` when closer; z becomes 0.
Vec3 moveTowards2D(Vec3 from, Vec3 to, float step);

// Unit quaternion. Euler angles are in degrees, applied z, then x, then y
// (the usual game-engine convention); the game only ever turns about z.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {}; }
    static Quat euler(float degX, float degY, float degZ);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    static Quat angleZ(float degZ) { return euler(0, 0, degZ); }
    // Spherical interpolation, t clamped to [0, 1], along the shorter arc.
    static Quat slerp(Quat a, Quat b, float t);
    static float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 rotate(Vec3 v) const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color rgb(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
};

}  // namespace eng
