#include "app/Cli.h"

#include <iostream>

#include "app/App.h"
#include "app/FrontEnds.h"

namespace app {

namespace {

constexpr int kMaxImageSide = 8192;
// About four months of game time; more is a typo, not a test.
constexpr double kMaxSeconds = 1e7;

bool parseSize(const std::string& s, std::pair<int, int>& out) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    int32_t w = 0, h = 0;
    if (!parseInt32(std::string_view(s).substr(0, x), w) || !parseInt32(std::string_view(s).substr(x + 1), h))
        return false;
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return false;
    out = {w, h};
    return true;
}

const char* modeName(CliOptions::Mode m) {
    switch (m) {
        case CliOptions::Mode::Window: return "the window";
        case CliOptions::Mode::Headless: return "--headless";
        case CliOptions::Mode::Screenshot: return "--screenshot";
        case CliOptions::Mode::Script: return "script";
        case CliOptions::Mode::Help: return "--help";
    }
    return "";
}

}  // namespace

const char* usageText() {
    static const std::string text = "usage:\n"
           "  idleshooter [--save PATH] [--seed N] [--font PATH] [--probe-url URL] [--scene NAME]\n"
           "      play in a window (the default save unless --save)\n"
           "  idleshooter --headless [--seconds S] [--save PATH] [--seed N] [--net ok|offline|http-error]\n"
           "      press start and play S seconds (default 600) as fast as possible, then\n"
           "      print a summary (the default save unless --save)\n"
           "  idleshooter --screenshot PATH [--seconds S] [--size WxH] [--save PATH] [--seed N] [--font PATH]\n"
           "                          [--scene NAME]\n"
           "      run S seconds (default 0) without pressing anything and write the screen\n"
           "      as a PNG of 540x960 unless --size (a fresh save unless --save)\n"
           "  idleshooter script FILE [--save PATH] [--seed N] [--font PATH] [--size WxH]\n"
           "      run a scenario script (FILE - reads standard input; a fresh save unless\n"
           "      --save); exit 0 when all went well, 1 when an expect failed, 2 on an error\n"
           "  idleshooter --help\n"
           "options:\n"
           "  --save PATH    the save file (default: $XDG_DATA_HOME/idleshooter/save.db,\n"
           "                 else ~/.local/share/idleshooter/save.db)\n"
           "  --seed N       seed of the random generator (0 to 4294967295)\n"
           "  --seconds S    seconds of 1/60 s frames to run\n"
           "  --size WxH     screenshot size in pixels\n"
           "  --font PATH    the font to draw text with (default: found through fontconfig)\n"
           "  --net OUTCOME  how every web request of the headless run ends: ok (default),\n"
           "                 offline or http-error; nothing is sent (only the window goes online)\n"
           "  --scene NAME   the scene to show instead of the game (Shipin: the advertising test panel)\n"
           "  --probe-url URL  the http:// or https:// page fetched on return to tell whether\n"
           "                 the network works (default: " +
           std::string(net::ProbeSettings::kDefaultUrl) + ")\n";
    return text.c_str();
}

bool parseCli(const std::vector<std::string>& args, CliOptions& opt, std::string& error) {
    opt = CliOptions{};
    bool modeSet = false;
    auto setMode = [&](CliOptions::Mode m, const std::string& what) {
        if (modeSet) {
            error = what + " cannot be combined with " + modeName(opt.mode);
            return false;
        }
        opt.mode = m;
        modeSet = true;
        return true;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            if (size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        // The value of an option: "--opt=V" or the next argument.
        auto value = [&](const char* what, std::string& v) {
            if (inlineValue) {
                v = *inlineValue;
            } else if (i + 1 < args.size()) {
                v = args[++i];
            } else {
                error = arg + " needs a value (" + what + ")";
                return false;
            }
            return true;
        };
        auto once = [&](bool given) {
            if (given) error = arg + " is given twice";
            return !given;
        };
        auto flag = [&] {
            if (inlineValue) error = arg + " takes no value";
            return !inlineValue;
        };

        std::string v;
        if (arg == "--help" || arg == "-h") {
            if (!flag() || !setMode(CliOptions::Mode::Help, arg)) return false;
        } else if (arg == "--headless") {
            if (!flag() || !setMode(CliOptions::Mode::Headless, arg)) return false;
        } else if (arg == "--screenshot") {
            if (!setMode(CliOptions::Mode::Screenshot, arg) || !value("PATH", v)) return false;
            if (v.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            opt.screenshotPath = v;
        } else if (arg == "--seconds") {
            if (!once(opt.seconds.has_value()) || !value("S", v)) return false;
            double s = 0;
            if (!parseDouble(v, s) || s < 0 || s > kMaxSeconds) {
                error = "--seconds must be a number from 0 to 10000000, not '" + v + "'";
                return false;
            }
            opt.seconds = s;
        } else if (arg == "--save") {
            if (!once(opt.savePath.has_value()) || !value("PATH", v)) return false;
            if (v.empty()) {
                error = "--save needs a file name";
                return false;
            }
            opt.savePath = v;
        } else if (arg == "--seed") {
            if (!once(opt.seed.has_value()) || !value("N", v)) return false;
            uint32_t n = 0;
            if (!parseUint32(v, n)) {
                error = "--seed must be a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            opt.seed = n;
        } else if (arg == "--font") {
            if (!once(opt.fontPath.has_value()) || !value("PATH", v)) return false;
            opt.fontPath = v;
        } else if (arg == "--size") {
            if (!once(opt.size.has_value()) || !value("WxH", v)) return false;
            std::pair<int, int> wh;
            if (!parseSize(v, wh)) {
                error = "--size must be WxH with sides from 1 to 8192, not '" + v + "'";
                return false;
            }
            opt.size = wh;
        } else if (arg == "--net") {
            if (!once(opt.net.has_value()) || !value("ok|offline|http-error", v)) return false;
            net::Outcome o{};
            if (!net::outcomeFromName(v, o)) {
                error = "--net must be ok, offline or http-error, not '" + v + "'";
                return false;
            }
            opt.net = o;
        } else if (arg == "--probe-url") {
            if (!once(opt.probeUrl.has_value()) || !value("URL", v)) return false;
            if (v.rfind("https://", 0) != 0 && v.rfind("http://", 0) != 0) {
                error = "--probe-url must be an http:// or https:// address, not '" + v + "'";
                return false;
            }
            opt.probeUrl = v;
        } else if (arg == "--scene") {
            if (!once(opt.scene.has_value()) || !value("NAME", v)) return false;
            opt.scene = v;
        } else if (arg == "script" && !modeSet) {
            setMode(CliOptions::Mode::Script, arg);
            if (i + 1 >= args.size()) {
                error = "script needs a FILE (or - for standard input)";
                return false;
            }
            opt.scriptFile = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
    }

    using M = CliOptions::Mode;
    auto only = [&](bool given, const char* what, std::initializer_list<M> modes) {
        if (!given) return true;
        for (M m : modes)
            if (m == opt.mode) return true;
        error = std::string(what) + " does not apply to " + modeName(opt.mode);
        return false;
    };
    if (opt.mode == M::Help) return true;
    return only(opt.seconds.has_value(), "--seconds", {M::Headless, M::Screenshot}) &&
           only(opt.size.has_value(), "--size", {M::Screenshot, M::Script}) &&
           only(opt.fontPath.has_value(), "--font", {M::Window, M::Screenshot, M::Script}) &&
           only(opt.net.has_value(), "--net", {M::Headless}) &&
           only(opt.probeUrl.has_value(), "--probe-url", {M::Window}) &&
           only(opt.scene.has_value(), "--scene", {M::Window, M::Screenshot});
}

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    CliOptions opt;
    std::string error;
    if (!parseCli(args, opt, error)) {
        err << kAppName << ": " << error << " (see " << kAppName << " --help)\n";
        return kExitError;
    }
    switch (opt.mode) {
        case CliOptions::Mode::Help:
            out << usageText();
            return kExitOk;
        case CliOptions::Mode::Script: return runScript(opt, in, out, err);
        case CliOptions::Mode::Headless: return runHeadless(opt, in, out, err);
        case CliOptions::Mode::Screenshot: return runScreenshot(opt, in, out, err);
        case CliOptions::Mode::Window: return runWindow(opt, in, out, err);
    }
    return kExitError;
}

int runCli(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return runCli(args, std::cin, std::cout, std::cerr);
}

}  // namespace app
