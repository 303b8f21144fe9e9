/*
 * Turns seconds into frame counts and text into numbers; a parser writes its result only after all
 * checks pass, so a failed parse leaves the caller's value alone.
 */
#include "app/App.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace app {

int64_t framesFor(double seconds) {
    // The small slack keeps 1 s at 60 frames.
    double n = std::ceil(seconds * 60.0 - 1e-6);
    // Negative seconds and NaN also end up as 0.
    return n > 0 ? int64_t(n) : 0;
}

namespace {

template <class T>
bool parseWhole(std::string_view s, T& out) {
    if (s.empty()) return false;
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // "12x" fails because `end` stops at the x, and 4294967296 fails as uint32_t through `ec`.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

template <class T>
bool parseFinite(std::string_view s, T& out) {
    if (s.empty() || s.front() == '+') return false;
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // from_chars accepts "inf" and "nan", so finiteness needs its own test.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

bool parseInt32(std::string_view s, int32_t& out) { return parseWhole(s, out); }
bool parseUint32(std::string_view s, uint32_t& out) { return parseWhole(s, out); }
bool parseInt64(std::string_view s, int64_t& out) { return parseWhole(s, out); }
bool parseFloat(std::string_view s, float& out) { return parseFinite(s, out); }
bool parseDouble(std::string_view s, double& out) { return parseFinite(s, out); }

}  // namespace app
