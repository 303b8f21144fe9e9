/*
 * Maps raw 32-bit generator draws to ranges; the number of draws a call takes is part of the
 * sequence a seed gives.
 */
#include "platform/core/Random.h"

namespace eng {

int32_t Random::rangeInt(int32_t a, int32_t b) {
    // An empty range takes no draw.
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    uint64_t r = (static_cast<uint64_t>(gen_()) << 32) | gen_();
    return static_cast<int32_t>(a + static_cast<int64_t>(r % span));
}

float Random::value01() {
    // 24 bits, divided by 2^24 - 1 so that 1 itself can come out.
    uint32_t r = gen_() >> 8;
    return static_cast<float>(r) / 16777215.0f;
}

float Random::rangeFloat(float a, float b) {
    float t = value01();
    float v = a + (b - a) * t;
    // Rounding in a + (b - a) can miss b.
    if (t >= 1.0f) v = b;
    return v;
}

}  // namespace eng
