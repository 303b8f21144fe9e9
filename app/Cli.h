// The command line of `idleshooter` and the dispatch to its modes: the
// window (default), --headless, --screenshot PATH, script FILE,
// save export|import FILE and --help.
//
// Depends on: CLI11, the front ends (FrontEnds.h) and the parsers of App.h.
// Offers: runCli for main and parseCli for tests. An option is declared on
// the parser here, its value checked by our strict parsers into CliOptions;
// the front ends turn it into Session setup.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Web.h"

namespace app {

// Who plays a headless run (app/Players.h).
enum class PlayerKind { Idle, Active };

struct CliOptions {
    enum class Mode { Window, Headless, Screenshot, Script, SaveExport, SaveImport, Help, Version };
    Mode mode = Mode::Window;
    std::string screenshotPath;
    std::string scriptFile;  // "-" reads standard input
    std::string codeFile;    // save export / import
    std::optional<double> seconds;
    std::optional<std::string> savePath;
    std::optional<uint32_t> seed;
    std::optional<std::string> fontPath;
    std::optional<std::pair<int, int>> size;
    std::optional<net::Outcome> net;        // headless: every web request's outcome
    std::optional<std::string> probeUrl;  // window: the page that tells whether the network works
    std::optional<std::string> scene;     // window, screenshot: the scene to show instead of the game
    bool devAds = false;                  // window: the development advertising settings
    std::optional<std::string> seriesPath;  // headless: a row every seriesEvery seconds into this file
    std::optional<double> seriesEvery;
    std::optional<PlayerKind> player;       // headless: who plays
    std::string helpText;  // --help: the generated help (of the subcommand it came after)
};

// Fills `opt` from the arguments (without the program name); false with a
// message for the user in `error` when they make no sense.
bool parseCli(const std::vector<std::string>& args, CliOptions& opt, std::string& error);

// The generated help of the whole command line.
const char* usageText();
// "idleshooter 1.2.3 (save codes version N)"
std::string versionText();

// Runs the mode the arguments ask for; returns the exit status.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
int runCli(int argc, char** argv);

}  // namespace app
