// The portable sine, cosine and inverses: within an ulp or two of the C
// library's, with its special values, so that swapping them in changed no
// rule, only which C library decides the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/core/Math.h"

namespace {

// Distance in units of the last place between two floats.
int64_t ulps(float a, float b) {
    auto key = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? -static_cast<int64_t>(i & 0x7FFFFFFF) : static_cast<int64_t>(i);
    };
    const int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

}  // namespace

TEST(PortableMath, AgreesWithTheCLibraryAcrossTheAnglesAGameMeets) {
    int64_t worst = 0;
    for (int i = -200000; i <= 200000; i += 7) {
        const float x = static_cast<float>(i) * 0.001f;  // -200 to 200 radians
        worst = std::max({worst, ulps(eng::portableSin(x), std::sin(x)), ulps(eng::portableCos(x), std::cos(x))});
        const float u = static_cast<float>(i) / 200000.0f;  // -1 to 1
        worst = std::max({worst, ulps(eng::portableAsin(u), std::asin(u)), ulps(eng::portableAcos(u), std::acos(u))});
        for (float y : {-3.0f, -0.5f, 0.25f, 7.0f})
            worst = std::max(worst, ulps(eng::portableAtan2(y, x), std::atan2(y, x)));
    }
    EXPECT_LE(worst, int64_t{2});
}

TEST(PortableMath, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double y, x, atan2;
    };
    for (const Case& c : {Case{0.0, 1.0, 0.0}, Case{0.0, -1.0, M_PI}, Case{-0.0, -1.0, -M_PI}, Case{1.0, 0.0, M_PI / 2},
                          Case{-1.0, 0.0, -M_PI / 2}, Case{inf, inf, M_PI / 4}, Case{-inf, -inf, -3 * M_PI / 4},
                          Case{1.0, inf, 0.0}, Case{1.0, -inf, M_PI}}) {
        EXPECT_DOUBLE_EQ(eng::portableAtan2(c.y, c.x), c.atan2) << c.y << ", " << c.x;
    }
    EXPECT_TRUE(std::signbit(eng::portableAtan2(-0.0, 1.0)));
    EXPECT_TRUE(std::isnan(eng::portableSin(inf)));
    EXPECT_TRUE(std::isnan(eng::portableCos(nan)));
    EXPECT_TRUE(std::isnan(eng::portableAcos(1.5)));
    EXPECT_EQ(eng::portableSin(0.0), 0.0);
    EXPECT_EQ(eng::portableCos(0.0), 1.0);
    EXPECT_EQ(eng::portableAcos(1.0), 0.0);
    EXPECT_EQ(eng::portableAsin(0.0), 0.0);
}
