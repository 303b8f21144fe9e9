#include "platform/core/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace eng {

int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrapMul(int32_t a, int32_t b) {
    // 64-bit unsigned product: no promotion to a signed type can overflow.
    const uint64_t p = static_cast<uint64_t>(static_cast<uint32_t>(a)) * static_cast<uint32_t>(b);
    return static_cast<int32_t>(static_cast<uint32_t>(p));
}

int32_t toIntSat(double v) {
    if (std::isnan(v)) return 0;
    // Both bounds are exact doubles; anything strictly between truncates into range.
    if (v >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t toIntSat(float v) { return toIntSat(static_cast<double>(v)); }

std::string formatInt(int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {

// Returns the text for NaN and the infinities, or nullptr for finite values.
const char* nonFiniteText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return nullptr;
}

// Fixed-point text with `decimals` digits after the point. to_chars rounds the
// exact binary value correctly but breaks exact ties to even; a tie at d
// decimals is v = odd / 2^(d+1), so those are detected and rounded away from
// zero instead.
std::string formatFixed(double v, int decimals) {
    if (const char* s = nonFiniteText(v)) return s;
    // 309 integer digits at most, a sign, a point and a few decimals.
    char buf[330];
    const double tieScale = std::ldexp(1.0, decimals + 1);
    const double scaled = v * tieScale;
    const bool tie = std::fabs(scaled) < 0x1p53 && scaled == std::floor(scaled) &&
                     std::fmod(scaled, 2.0) != 0.0;
    std::string out;
    if (tie) {
        // One more decimal is exact and ends in 5; drop it and bump the last
        // kept digit (after such a tie it is 2 or 7, so nothing carries).
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals + 1);
        out.assign(buf, r.ptr - 1);
        out.back() = static_cast<char>(out.back() + 1);
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        out.assign(buf, r.ptr);
    }
    if (out[0] == '-' && out.find_first_of("123456789") == std::string::npos) out.erase(0, 1);
    return out;
}

// Lays out the shortest round-trip digits of v: positional for decimal
// exponents -4..14, otherwise "d.dddE+XX" with at least two exponent digits.
template <typename T>
std::string formatShortest(T v) {
    if (const char* s = nonFiniteText(static_cast<double>(v))) return s;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // buf holds "[-]d[.ddd]e[+-]XX".
    std::string sign, digits;
    const char* p = buf;
    if (*p == '-') {
        sign = "-";
        ++p;
    }
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int exp = 0;
    ++p;                  // 'e'
    if (*p == '+') ++p;   // from_chars takes '-' but not '+'
    std::from_chars(p, r.ptr, exp);

    std::string out = sign;
    if (exp >= 15 || exp <= -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exp < 0 ? "E-" : "E+";
        const int a = exp < 0 ? -exp : exp;
        if (a < 10) out += '0';
        out += std::to_string(a);
    } else if (exp < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exp - 1), '0');
        out += digits;
    } else {
        const size_t intDigits = static_cast<size_t>(exp) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out += '.';
            out.append(digits, intDigits);
        }
    }
    return out;
}

}  // namespace

std::string formatF1(double v) { return formatFixed(v, 1); }

std::string formatF2(double v) { return formatFixed(v, 2); }

std::string formatGeneral(float v) { return formatShortest(v); }

std::string formatGeneral(double v) { return formatShortest(v); }

double roundHalfEven2(double v) {
    // Halves are judged on v * 100 as computed in double: exactly .5 there
    // goes to the even neighbour, anything else to the nearest.
    if (!std::isfinite(v)) return v;
    const double s = v * 100.0;
    if (std::fabs(s) >= 0x1p52) return v;  // already a whole number of hundredths
    const double lo = std::floor(s);
    const double frac = s - lo;  // exact: lo is within 1 of s
    double r = lo;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(lo, 2.0) != 0.0)) r = lo + 1.0;
    if (r == 0.0) r = std::copysign(0.0, v);  // like any rounding, keep the sign of zero
    return r / 100.0;
}

std::string formatRounded2(float v) { return formatGeneral(roundHalfEven2(static_cast<double>(v))); }

std::string formatFloatRoundTrip(float v) { return formatShortest(v); }

std::string formatSecondsInt(float v) { return formatInt(toIntSat(v)); }

}  // namespace eng
