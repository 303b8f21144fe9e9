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
// Depends on: Engine, Ui, Render, Store, the game's toast class, the frame
// loop of Session. Offers: Script (in-process, for tests; the command line
// runs it on a Session).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "app/App.h"

namespace eng {
class Engine;
}
namespace net {
class FixedWeb;
}
namespace ads {
class SimulatedAds;
}

namespace app {

struct ScriptOptions {
    std::string fontPath;  // for `screenshot`; empty: found through fontconfig
    int shotWidth = kShotWidth;
    int shotHeight = kShotHeight;
    // The web service whose outcome `net` decides; without one `net` fails.
    net::FixedWeb* web = nullptr;
    // The advertising network `ads` and `ad` drive; without one they fail.
    ads::SimulatedAds* ads = nullptr;
};

class Script {
public:
    // The engine, the streams and the options must outlive the Script.
    Script(eng::Engine& engine, std::ostream& out, std::ostream& err, ScriptOptions options = {});
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Runs every line of `in`; returns kExitOk, kExitExpectFailed or kExitError.
    // The clock starts at kFixedClock unless it was set before.
    // Stops at the first failed expect or error. A script may be run in parts:
    // line numbers and state (held drag, quit) carry over between calls.
    int run(std::istream& in);
    // True once the script ran `quit`.
    bool quitted() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
