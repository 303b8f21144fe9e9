// The command line of `idleshooter` and the dispatch to its modes: the
// window (default), --headless, --screenshot PATH, script FILE and --help.
//
// Depends on: the front ends (FrontEnds.h) and the parsers of App.h. Offers:
// runCli for main and parseCli for tests. An option is parsed here into
// CliOptions; the front ends turn it into Session setup.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Web.h"

namespace app {

struct CliOptions {
    enum class Mode { Window, Headless, Screenshot, Script, Help };
    Mode mode = Mode::Window;
    std::string screenshotPath;
    std::string scriptFile;  // "-" reads standard input
    std::optional<double> seconds;
    std::optional<std::string> savePath;
    std::optional<uint32_t> seed;
    std::optional<std::string> fontPath;
    std::optional<std::pair<int, int>> size;
    std::optional<net::Outcome> net;        // headless: every web request's outcome
    std::optional<std::string> probeUrl;  // window: the page that tells whether the network works
    std::optional<std::string> scene;     // window, screenshot: the scene to show instead of the game
};

// Fills `opt` from the arguments (without the program name); false with a
// message for the user in `error` when they make no sense.
bool parseCli(const std::vector<std::string>& args, CliOptions& opt, std::string& error);

const char* usageText();

// Runs the mode the arguments ask for; returns the exit status.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
int runCli(int argc, char** argv);

}  // namespace app
