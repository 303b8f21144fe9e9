// The scenario driver: a small command language that plays the game the way
// a player would (clicks through the UI event system, frames of fixed
// length) and reads back what the player would see, for tests, for
// reproducing a player's report and for automation.
//
// One command a line; words split by spaces, a word in double quotes may hold
// spaces, a line whose first word starts with `#` is a comment. Queries print
// exactly one line on the output stream; errors go to the error stream as
// `line N: ...`. tests/scenarios/README.md lists the commands.
//
// Depends on: Engine, Ui, Render, Store, the game's toast class. Offers:
// Script (in-process, for tests) and strict number parsing for the command line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace eng {
class Engine;
}

namespace app {

// Exit statuses of a script run (and of the command line).
inline constexpr int kExitOk = 0;
inline constexpr int kExitExpectFailed = 1;
inline constexpr int kExitError = 2;

// The clock a script starts with unless it sets one (2024-01-01 00:00:00 UTC),
// so that runs never depend on when they happen.
inline constexpr double kScriptDefaultClock = 1704067200.0;

struct ScriptOptions {
    std::string fontPath;  // for `screenshot`; empty: found through fontconfig
    int shotWidth = 540;
    int shotHeight = 960;
};

class Script {
public:
    // The engine, the streams and the options must outlive the Script.
    Script(eng::Engine& engine, std::ostream& out, std::ostream& err, ScriptOptions options = {});
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Runs every line of `in`; returns kExitOk, kExitExpectFailed or kExitError.
    // Stops at the first failed expect or error. A script may be run in parts:
    // line numbers and state (held drag, quit) carry over between calls.
    int run(std::istream& in);
    // True once the script ran `quit`.
    bool quitted() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Strict parsers for outside input: the whole text must be the number, in
// range (floats and doubles also finite). Decimal only; no leading '+'.
bool parseInt32(std::string_view s, int32_t& out);
bool parseUint32(std::string_view s, uint32_t& out);
bool parseInt64(std::string_view s, int64_t& out);
bool parseFloat(std::string_view s, float& out);
bool parseDouble(std::string_view s, double& out);

}  // namespace app
