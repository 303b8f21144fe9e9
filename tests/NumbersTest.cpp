/*
 * Pins down the results of the number helpers: wrapping 32-bit arithmetic, saturating conversion
 * to int, rounding to hundredths and several ways of turning numbers into text. Most tests walk a
 * table whose rows pair an input with its exact expected result, and the loop attaches the row's
 * input or expected text to a failure. Text is compared character by character, so signs, digit
 * counts, exponent form and the words for non-finite values are part of the contract. The locale
 * test changes process-wide state and puts it back.
 */
#include "platform/core/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(NumbersTest, WrappingArithmetic) {
    struct Case { int32_t a, b, add, sub, mul; };
    // The wanted values are spelled out because overflow in plain int32_t arithmetic is undefined.
    // Wrapping keeps the low 32 bits: kMax + kMax is 2^32 - 2, which reads as -2, and kMax * kMax
    // is 2^62 - 2^32 + 1, whose low bits are 1.
    const std::vector<Case> cases = {
        {2, 3, 5, -1, 6},
        {kMax, 1, kMin, kMax - 1, kMax},
        {kMin, -1, kMax, kMin + 1, kMin},  // INT32_MIN * -1 wraps back to itself
        {kMin, kMin, 0, 0, 0},
        {kMax, kMax, -2, 0, 1},
        {65536, 65536, 131072, 0, 0},      // 2^32 keeps no low bits
        {-7, 3, -4, -10, -21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " , " << c.b);
        EXPECT_EQ(eng::wrapAdd(c.a, c.b), c.add);
        EXPECT_EQ(eng::wrapSub(c.a, c.b), c.sub);
        EXPECT_EQ(eng::wrapMul(c.a, c.b), c.mul);
    }
    // No row of the table overflows on subtraction, so that case stands here: one below the
    // minimum comes round to the maximum.
    EXPECT_EQ(eng::wrapSub(kMin, 1), kMax);
}

TEST(NumbersTest, ToIntSatTruncatesAndSaturates) {
    struct Case { double v; int32_t want; };
    // Fractions are cut toward zero, so -599.9 gives -599 and -0.2 gives 0. Out-of-range values
    // clamp and NaN becomes 0, cases where a bare cast to int is undefined. The rows around 2^31
    // mark the edge: 2147483647.9 still truncates into range, while 2147483648.0 is the first
    // value that must clamp.
    const std::vector<Case> cases = {
        {599.9, 599}, {-599.9, -599}, {-0.2, 0}, {0.999999, 0},
        {3e9, kMax}, {-3e9, kMin}, {kInf, kMax}, {-kInf, kMin}, {kNaN, 0},
        {2147483647.0, kMax}, {2147483647.9, kMax}, {2147483648.0, kMax},
        {-2147483648.0, kMin}, {-2147483648.9, kMin}, {-2147483649.0, kMin},
        {-2147483647.5, -2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::toIntSat(c.v), c.want) << c.v;

    // The float overload must not narrow the bounds: 2^31 as a float is exact.
    EXPECT_EQ(eng::toIntSat(2147483648.0f), kMax);
    // -2^31 is itself a valid int32_t, so this is the last value that fits, and the next line goes
    // past it.
    EXPECT_EQ(eng::toIntSat(-2147483648.0f), kMin);
    EXPECT_EQ(eng::toIntSat(-3e9f), kMin);
    EXPECT_EQ(eng::toIntSat(std::numeric_limits<float>::quiet_NaN()), 0);
    // 2^24 is the end of the range in which a float holds every integer, and it must pass through
    // unchanged.
    EXPECT_EQ(eng::toIntSat(16777216.0f), 16777216);
}

TEST(NumbersTest, IntegerAndSecondsText) {
    EXPECT_EQ(eng::formatInt(0), "0");
    EXPECT_EQ(eng::formatInt(1234567), "1234567");
    EXPECT_EQ(eng::formatInt(-42), "-42");
    // The minimum has no positive counterpart in int64_t, so negating first and printing the
    // digits afterwards would overflow.
    EXPECT_EQ(eng::formatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808");

    // Seconds lose their fraction and are not rounded, so 599.9 shows as 599 and -0.3 as 0 without
    // a minus sign. Too large a value and NaN follow the same rules as toIntSat.
    EXPECT_EQ(eng::formatSecondsInt(599.9f), "599");
    EXPECT_EQ(eng::formatSecondsInt(-0.3f), "0");
    EXPECT_EQ(eng::formatSecondsInt(-12.7f), "-12");
    EXPECT_EQ(eng::formatSecondsInt(3e9f), "2147483647");
    EXPECT_EQ(eng::formatSecondsInt(std::numeric_limits<float>::quiet_NaN()), "0");
}

TEST(NumbersTest, FixedDecimals) {
    struct Case { double v; const char* f1; const char* f2; };
    // f1 and f2 are the same value with one and two decimals, each rounded from the original.
    // Rounding the two-decimal text again would differ: 0.35 would go through "0.35" to "0.4", but
    // "0.3" is wanted.
    const std::vector<Case> cases = {
        {2.0, "2.0", "2.00"},
        {29.5, "29.5", "29.50"},
        {1234.5, "1234.5", "1234.50"},
        {-0.5, "-0.5", "-0.50"},
        {0.0, "0.0", "0.00"},
        {-0.0, "0.0", "0.00"},
        {-0.004, "0.0", "0.00"},          // rounds to zero: no minus sign
        {-0.04, "0.0", "-0.04"},
        // Exact binary halves go away from zero (to_chars alone would pick even).
        {0.25, "0.3", "0.25"},
        {-0.25, "-0.3", "-0.25"},
        {0.125, "0.1", "0.13"},
        {-0.125, "-0.1", "-0.13"},
        {2.375, "2.4", "2.38"},
        {0.625, "0.6", "0.63"},
        {1.75, "1.8", "1.75"},
        // Decimal-looking halves are not exact: the binary value decides.
        {0.15, "0.1", "0.15"},            // 0.1499999999999999944...
        {0.35, "0.3", "0.35"},            // 0.3499999999999999777...
        {1.005, "1.0", "1.00"},           // 1.00499999999999989...
        {0.045, "0.0", "0.04"},           // 0.04499999999999999833...
        {9.95, "9.9", "9.95"},
        {9.96, "10.0", "9.96"},
        {99.999, "100.0", "100.00"},
        {-99.999, "-100.0", "-100.00"},
        {1e20, "100000000000000000000.0", "100000000000000000000.00"},
        {1125899906842624.25, "1125899906842624.3", "1125899906842624.25"},  // 2^50 + 1/4
        {kNaN, "NaN", "NaN"},
        {kInf, "Infinity", "Infinity"},
        {-kInf, "-Infinity", "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::formatF1(c.v), c.f1) << c.v;
        EXPECT_EQ(eng::formatF2(c.v), c.f2) << c.v;
    }
    // Labels pass floats: the widened value is what gets rounded.
    EXPECT_EQ(eng::formatF2(0.1f), "0.10");
    EXPECT_EQ(eng::formatF1(-3.05f), "-3.0");  // -3.04999995...
    EXPECT_EQ(eng::formatF2(2.675f), "2.67");  // 2.67499995...
}

TEST(NumbersTest, GeneralForm) {
    struct Case { float v; const char* want; };
    // The table fixes where the notation changes: 0.0001 and 1e14 stay plain, 1e-5 and 1e15 take
    // an exponent with a sign and at least two digits.
    const std::vector<Case> cases = {
        {0.2f, "0.2"},  // not 0.200000003
        {0.19f, "0.19"},
        {2.0f, "2"},
        {576.0f, "576"},
        {0.1805f, "0.1805"},
        {-0.5f, "-0.5"},
        {0.0f, "0"},
        {123456.7f, "123456.7"},
        {1e14f, "100000000000000"},
        {1e15f, "1E+15"},
        {-2.5e20f, "-2.5E+20"},
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},
        {1.5e-7f, "1.5E-07"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::formatGeneral(c.v), c.want) << c.want;
        // Both functions are held to one table, so their text for a float must not drift apart.
        EXPECT_EQ(eng::formatFloatRoundTrip(c.v), c.want) << c.want;
    }

    // The double overload uses double's shortest digits, not float's.
    EXPECT_EQ(eng::formatGeneral(0.2), "0.2");
    // Widening 0.2f keeps the float's rounding error, and a double needs 17 digits to tell that
    // value from its neighbours.
    EXPECT_EQ(eng::formatGeneral(static_cast<double>(0.2f)), "0.20000000298023224");
    EXPECT_EQ(eng::formatGeneral(0.47), "0.47");
    EXPECT_EQ(eng::formatGeneral(1e300), "1E+300");
    EXPECT_EQ(eng::formatGeneral(123456789012345.0), "123456789012345");
}

// The spawn interval shrinks by a factor of 0.95 per upgrade; every value must
// print in its shortest form and read back as the same float.
TEST(NumbersTest, ShrinkingIntervalPrintsShortestRoundTrip) {
    const std::vector<std::string> first = {"0.2",        "0.19",       "0.1805",
                                            "0.171475",   "0.16290124", "0.15475617",
                                            "0.14701836", "0.13966744"};
    float x = 0.2f;
    // After 59 multiplications x is still near 0.0097, well above 0.0001, which is why no exponent
    // may appear below.
    for (int i = 0; i < 60; ++i, x *= 0.95f) {
        const std::string s = eng::formatGeneral(x);
        SCOPED_TRACE(testing::Message() << "step " << i << ": " << s);
        if (i < static_cast<int>(first.size())) {
            EXPECT_EQ(s, first[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(std::strtof(s.c_str(), nullptr), x);
        EXPECT_EQ(s.find('E'), std::string::npos);
        // These values are below 1, so a final zero would be a wasted digit and the text would not
        // be the shortest.
        EXPECT_NE(s.back(), '0');
        // Nine significant digits always suffice for a float.
        EXPECT_LE(s.size() - s.find_first_not_of("0."), 9u);
    }
}

TEST(NumbersTest, RoundHalfEvenToHundredths) {
    struct Case { double v; double want; };
    // Ties go to the even neighbour here, unlike formatF2, which turns the same 0.125 into 0.13.
    const std::vector<Case> cases = {
        {0.125, 0.12},  // 12.5 exactly: even neighbour
        {0.375, 0.38},  // 37.5 exactly: even neighbour is up
        {-0.125, -0.12},
        {2.5, 2.5},
        {0.47, 0.47},
        {0.126, 0.13},
        {0.124, 0.12},
        {static_cast<double>(0.47f), 0.47},  // 46.99999988 -> 47
        // The binary value decides, not its decimal spelling.
        {static_cast<double>(0.175f), 0.17},  // 17.4999997
        {static_cast<double>(0.165f), 0.17},  // 16.5000007
        {1e300, 1e300},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::roundHalfEven2(c.v), c.want) << c.v;
    // NaN compares unequal even to itself, so it cannot be a row in the table.
    EXPECT_TRUE(std::isnan(eng::roundHalfEven2(kNaN)));
    EXPECT_EQ(eng::roundHalfEven2(kInf), kInf);

    struct Text { float v; const char* want; };
    // The rounded value is printed without padding, hence "0.5" and "1" where formatF2 would write
    // two decimals.
    const std::vector<Text> texts = {
        {0.5f, "0.5"}, {0.47f, "0.47"}, {0.125f, "0.12"}, {0.2f, "0.2"},
        {0.09f, "0.09"}, {1.0f, "1"}, {0.3f * 0.95f, "0.28"}, {-0.625f, "-0.62"},
    };
    for (const auto& t : texts) EXPECT_EQ(eng::formatRounded2(t.v), t.want) << t.v;
}

// A comma-decimal global C++ locale must not leak into any of the forms.
TEST(NumbersTest, IgnoresGlobalLocale) {
    // Under this facet a stream would write 1234.5 with a dot between thousands and a comma before
    // the decimals.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale owns the facet and deletes it, and global() hands back the previous locale
    // for restoring.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new Comma));
    const std::string f2 = eng::formatF2(1234.5);
    const std::string g = eng::formatGeneral(1234.25f);
    const std::string i = eng::formatInt(1234567);
    // The locale goes back before the checks, so failure messages and later tests do not run under
    // the comma facet.
    std::locale::global(old);
    EXPECT_EQ(f2, "1234.50");
    EXPECT_EQ(g, "1234.25");
    EXPECT_EQ(i, "1234567");
}

}  // namespace
