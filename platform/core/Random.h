// The one seedable random generator. Same seed, same sequence, on every
// platform: the bit generator is mt19937 (fully specified by the standard) and
// the mapping to ranges is our own, not the library's distributions.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(uint32_t seed = 5489u) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    // An integer in [a, b); returns a when b <= a.
    int32_t rangeInt(int32_t a, int32_t b);
    // A float in [a, b], both ends included.
    float rangeFloat(float a, float b);
    // A float in [0, 1].
    float value01();

private:
    std::mt19937 gen_;
};

}  // namespace eng
