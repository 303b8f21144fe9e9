// What every part of the executable agrees on: its name, its exit statuses,
// the frame length and fixed clock of runs that must not depend on when they
// happen, and the strict number parsing of everything typed at it.
//
// Depends on: nothing. Offers: constants and parsers for Cli, Session, the
// front ends and the scenario driver.
#pragma once

#include <cstdint>
#include <string_view>

namespace app {

// The executable's name: the prefix of its messages, the window title and
// the folder of the player's save.
inline constexpr const char* kAppName = "idleshooter";

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitExpectFailed = 1;  // a script's expect did not hold
inline constexpr int kExitNoWindow = 1;      // no display to open the window on
inline constexpr int kExitNotDone = 1;       // save export / import could not be done
inline constexpr int kExitError = 2;         // bad arguments, unusable save, failed command

// The frame of every counted run (headless, screenshot, script).
inline constexpr float kFrameTime = 1.0f / 60.0f;

// The clock of runs that must look the same whenever they happen
// (2024-01-01 00:00:00 UTC): screenshots, and scripts unless they set one.
inline constexpr double kFixedClock = 1704067200.0;

// The size of a screenshot unless asked otherwise: the window's, in pixels.
inline constexpr int kShotWidth = 540, kShotHeight = 960;

// Frames of kFrameTime that cover `seconds` (1 s is 60 frames).
int64_t framesFor(double seconds);

// Whether standard error is a terminal a person watches (under node, node's
// own answer: the C library there takes every stream for one).
bool stderrIsTerminal();

// Strict parsers for outside input: the whole text must be the number, in
// range (floats and doubles also finite). Decimal only; no leading '+'.
bool parseInt32(std::string_view s, int32_t& out);
bool parseUint32(std::string_view s, uint32_t& out);
bool parseInt64(std::string_view s, int64_t& out);
bool parseFloat(std::string_view s, float& out);
bool parseDouble(std::string_view s, double& out);

}  // namespace app
