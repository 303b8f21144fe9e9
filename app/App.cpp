#include "app/App.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

#include <unistd.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif
#include <system_error>

namespace app {

int64_t framesFor(double seconds) {
    // The small slack keeps 1 s at 60 frames.
    double n = std::ceil(seconds * 60.0 - 1e-6);
    // Negative seconds and NaN also end up as 0.
    return n > 0 ? int64_t(n) : 0;
}

bool stderrIsTerminal() {
#if defined(__EMSCRIPTEN__)
    return EM_ASM_INT({ return (typeof process === 'object' && process.stderr && process.stderr.isTTY) ? 1 : 0; }) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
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

// A decimal number as from_chars reads one: [-]digits[.digits][e[+-]digits],
// without a leading '+', spaces or hexadecimal. Not every C++ library has a
// floating-point from_chars, so the text is checked here and read by strtod
// (the C locale: the game never sets another).
bool decimalForm(std::string_view s) {
    size_t i = 0, n = s.size();
    auto digits = [&] {
        size_t start = i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
        return i - start;
    };
    if (i < n && s[i] == '-') ++i;
    size_t whole = digits(), fraction = 0;
    if (i < n && s[i] == '.') {
        ++i;
        fraction = digits();
    }
    if (whole + fraction == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == n;
}

template <class T>
bool parseFinite(std::string_view s, T& out) {
    if (!decimalForm(s)) return false;
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    T v;
    if constexpr (std::is_same_v<T, float>) v = std::strtof(text.c_str(), &end);
    else v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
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
