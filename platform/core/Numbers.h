// Invariant number helpers: 32-bit wrapping arithmetic, saturating
// float-to-int conversion and the text forms the labels and the script
// driver print. All are pure and ignore the locale: "." is the decimal
// separator and digits are never grouped.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

// a + b in two's complement, wrapping instead of overflowing.
int32_t wrapAdd(int32_t a, int32_t b);
// a - b in two's complement, wrapping instead of overflowing.
int32_t wrapSub(int32_t a, int32_t b);
// a * b in two's complement, keeping the low 32 bits.
int32_t wrapMul(int32_t a, int32_t b);

// Truncates toward zero, clamps to [INT32_MIN, INT32_MAX]; NaN gives 0.
int32_t toIntSat(double v);
// Float form of toIntSat (the float widens to double exactly).
int32_t toIntSat(float v);

// Decimal digits with a leading '-' when negative ("-1234").
std::string formatInt(int64_t v);

// Exactly one decimal ("29.5"); exact halves round away from zero, no "-0.0".
std::string formatF1(double v);
// Exactly two decimals ("1234.50"); exact halves round away from zero, no "-0.00".
std::string formatF2(double v);

// Shortest round-trip decimal, positional unless the exponent is >= 15 or <= -5 ("1E-05").
std::string formatGeneral(float v);
// Double form of formatGeneral: shortest digits that read back as the same double.
std::string formatGeneral(double v);

// Rounds to two decimals on v * 100; an exactly .5 scaled value goes to the even side.
double roundHalfEven2(double v);
// formatGeneral(roundHalfEven2(v)) on the float widened to double ("0.12" for 0.125).
std::string formatRounded2(float v);

// Shortest text that parses back to exactly v (same layout as formatGeneral).
std::string formatFloatRoundTrip(float v);

// Seconds shown as a whole number: toIntSat then formatInt ("599" for 599.9).
std::string formatSecondsInt(float v);

}  // namespace eng
