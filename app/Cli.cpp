/*
 * Turns the command line into a checked CliOptions and runs the mode it asks for. CLI11 only
 * splits the arguments and stores them as text; parseCli then settles the mode, converts each
 * value with the strict parsers and refuses options that do not fit the mode. The first problem
 * found becomes a single message, which runCli prints to the error stream before returning
 * kExitError. Otherwise runCli answers help and version itself and hands the other modes to their
 * front ends, whose result becomes the exit status.
 */
#include "app/Cli.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "app/App.h"
#include "app/FrontEnds.h"
#include "platform/store/SaveCode.h"

namespace app {

namespace {

// The help for --size and its error message spell this limit out as text, so they have to change
// along with it.
constexpr int kMaxImageSide = 8192;
// About four months of game time; more is a typo, not a test.
constexpr double kMaxSeconds = 1e7;

// Splits at the first x, so "540x960" gives 540 and 960, while "1x2x3" fails because "2x3" is not
// a whole number. A capital X is not accepted. The output is written only on success.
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

// These words end the message "... does not apply to ...", so each has to read well there. The
// switch has no default, which lets a compiler warn when a new mode is left out.
const char* modeName(CliOptions::Mode m) {
    switch (m) {
        case CliOptions::Mode::Window: return "the window";
        case CliOptions::Mode::Headless: return "--headless";
        case CliOptions::Mode::Screenshot: return "--screenshot";
        case CliOptions::Mode::Script: return "script";
        case CliOptions::Mode::SaveExport: return "save export";
        case CliOptions::Mode::SaveImport: return "save import";
        case CliOptions::Mode::Help: return "--help";
        case CliOptions::Mode::Version: return "--version";
    }
    return "";
}

// What the parser fills: every value as typed, checked afterwards by our
// own strict parsers so a typo gets one message in our words.
struct Raw {
    bool headless = false, version = false, devAds = false;
    std::string screenshot, seconds, save, seed, font, size, net, probeUrl, scene, series, every, player;
    std::string scriptFile, codeFile;
};

// The options write straight into the fields of raw through references, so a Parser has to stay
// where it was constructed and outlive the parse. The option pointers belong to app and are kept
// to ask afterwards what was typed.
struct Parser {
    CLI::App app{"", kAppName};
    Raw raw;
    CLI::App* script = nullptr;
    CLI::App* save = nullptr;
    CLI::App* saveExport = nullptr;
    CLI::App* saveImport = nullptr;
    // The options taking a value, in the order help shows them, with the
    // word for the value.
    std::vector<std::pair<CLI::Option*, const char*>> valued;
    CLI::Option* headless = nullptr;
    CLI::Option* screenshot = nullptr;
    CLI::Option* version = nullptr;
    CLI::Option* devAds = nullptr;

    Parser() {
        app.description(
            "An idle shooter: play in a window (the default), run it headless, take a screenshot, run a "
            "scenario script, or carry the save as a save code.");
        app.footer(std::string("modes:\n"
                               "  idleshooter [--save PATH] [--seed N] [--font PATH] [--probe-url URL] [--scene NAME]\n"
                               "              [--dev-ads]\n"
                               "      play in a window (the default save unless --save)\n"
                               "  idleshooter --headless [--seconds S] [--save PATH] [--seed N] [--net OUTCOME]\n"
                               "              [--player idle|active] [--series PATH [--every S]]\n"
                               "      press start and play S seconds (default 600) as fast as possible, then\n"
                               "      print a summary (a fresh temporary save unless --save)\n"
                               "  idleshooter --screenshot PATH [--seconds S] [--size WxH] [--save PATH] [--seed N]\n"
                               "              [--font PATH] [--scene NAME]\n"
                               "      write the screen as a PNG of 540x960 unless --size: the start screen, or\n"
                               "      with S above 0 after pressing start and playing S seconds (a fresh save\n"
                               "      unless --save)\n"
                               "  idleshooter script FILE [--save PATH] [--seed N] [--font PATH] [--size WxH]\n"
                               "      run a scenario script (FILE - reads standard input; a fresh save unless\n"
                               "      --save); exit 0 when all went well, 1 when an expect failed, 2 on an error\n"
                               "  idleshooter save export FILE [--save PATH]\n"
                               "  idleshooter save import FILE [--save PATH]\n"
                               "      write the save as a save code to FILE, or replace the save with the code\n"
                               "      in FILE after keeping the current one in SAVE.previous.txt; a damaged or\n"
                               "      foreign code changes nothing (the default save unless --save; exit 0 when\n"
                               "      done, 1 when not)\n"
                               "Bad arguments exit 2.\n"));
        app.allow_extras();  // told in our words below
        app.set_help_flag("-h,--help", "print this help and exit");
        version = app.add_flag("--version", raw.version, "print the version and exit");
        headless = app.add_flag("--headless", raw.headless, "play without a window, then print a summary");
        // Registers an option that takes a value. Each goes into valued as well, since parseCli
        // walks that list to word a missing value and to find an option given twice; an option
        // added without this helper would miss both checks.
        auto value = [&](const char* name, std::string& into, const char* word, const std::string& help) {
            CLI::Option* o = app.add_option(name, into, help)->type_name(word);
            // Twice is our error, not the parser's.
            o->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            valued.emplace_back(o, word);
            return o;
        };
        screenshot = value("--screenshot", raw.screenshot, "PATH", "write the screen as a PNG to PATH");
        value("--seconds", raw.seconds, "S", "seconds of 1/60 s frames to run (0 to 10000000)");
        value("--save", raw.save, "PATH",
              "the save file (default: $XDG_DATA_HOME/idleshooter/save.db, else "
              "~/.local/share/idleshooter/save.db)");
        value("--seed", raw.seed, "N", "seed of the random generator (0 to 4294967295)");
        value("--size", raw.size, "WxH", "screenshot size in pixels (sides 1 to 8192)");
        value("--font", raw.font, "PATH", "the font to draw text with (default: found through fontconfig)");
        value("--net", raw.net, "OUTCOME",
              "how every web request of the headless run ends: ok (default), offline or http-error; nothing "
              "is sent (only the window goes online)");
        value("--probe-url", raw.probeUrl, "URL",
              std::string("the http:// or https:// page fetched on return to tell whether the network works "
                          "(default: ") +
                  net::ProbeSettings::kDefaultUrl + ")");
        value("--series", raw.series, "PATH",
              "headless: write a row of the game every --every seconds to PATH (CSV, or JSON Lines when PATH ends "
              "in .jsonl)");
        value("--every", raw.every, "S", "headless: seconds between two rows of --series (default 60)");
        value("--player", raw.player, "WHO",
              "headless: who plays: idle (default; starts, and restarts after a death) or active (plays as a "
              "person would)");
        value("--scene", raw.scene, "NAME", "the scene to show instead of the game (Shipin: the advertising test panel)");
        devAds = app.add_flag("--dev-ads", raw.devAds,
                              "window: show the simulated adverts with the built-in development settings "
                              "instead of the publisher's settings file");
        // Without this, CLI11 would accept a value after the flag, as in --headless=false. Now it
        // throws, and parseCli reports the mistake.
        for (CLI::Option* flag : {version, headless, devAds}) flag->disable_flag_override();

        script = app.add_subcommand("script", "run a scenario script FILE (- reads standard input)");
        script->add_option("FILE", raw.scriptFile, "the script")->type_name("");
        save = app.add_subcommand("save", "carry the save as a save code: save export FILE, save import FILE");
        saveExport = save->add_subcommand("export", "write the save as a save code to FILE");
        // Export and import fill the same field. That is enough because parseCli refuses a line
        // that names both.
        saveExport->add_option("FILE", raw.codeFile, "the file to write")->type_name("");
        saveImport = save->add_subcommand("import", "replace the save with the save code in FILE");
        saveImport->add_option("FILE", raw.codeFile, "the file to read")->type_name("");
        // Options after a subcommand belong to the whole command line.
        for (CLI::App* sub : {script, save, saveExport, saveImport}) {
            // Lets "script FILE --seed 3" work: script does not know --seed, so the option is
            // passed up to the main parser.
            sub->fallthrough();
            // Keeps unknown arguments in the subcommand instead of throwing, so that parseCli can
            // collect them and word the message.
            sub->allow_extras();
        }
    }
};

// The message for an argument left over by the parser.
std::string leftOver(const std::string& arg) {
    // The value is cut off, so "--foo=3" is reported as "unknown option --foo". A lone "-" is too
    // short to be an option and is reported as an unexpected argument.
    if (arg.size() > 1 && arg[0] == '-') return "unknown option " + arg.substr(0, arg.find('='));
    return "unexpected argument '" + arg + "'";
}

}  // namespace

// Builds a parser once, on the first call, and keeps the text in a static, so the returned pointer
// stays valid after the function returns.
const char* usageText() {
    static const std::string text = Parser().app.help();
    return text.c_str();
}

std::string versionText() {
    return std::string(kAppName) + " " + IDLE_VERSION + " (save codes version " + std::to_string(eng::kSaveCodeVersion) +
           ")";
}

// Returns false with error set at the first problem, so the order of the checks decides which
// message the user sees: parser errors, leftovers, repeats, the mode, the values and last whether
// each option fits the mode. opt is reset at the start and may be partly filled after a failure,
// so it is only to be used when the result is true.
bool parseCli(const std::vector<std::string>& args, CliOptions& opt, std::string& error) {
    using M = CliOptions::Mode;
    opt = CliOptions{};
    Parser p;
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());  // the parser takes them last first
        p.app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Returns before any of the later checks, so "--help --seconds abc" still prints the help.
        opt.mode = M::Help;
        opt.helpText = p.app.help();  // the subcommand's, when asked after one
        return true;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--seconds: 1 required S missing" and the like: a value not given.
        const std::string what = e.what();
        // CLI11 names the flag without its dashes, hence the substr(2). For --headless=1 its text
        // starts with "headless was given a disallowed flag override", which becomes "--headless
        // takes no value". The match depends on the library's exact wording; a text that fits
        // neither loop is passed on unchanged.
        for (const CLI::Option* flag : {p.headless, p.version})
            if (what.rfind(flag->get_name(false, true).substr(2) + " was given a disallowed flag override", 0) == 0) {
                error = flag->get_name() + " takes no value";
                return false;
            }
        // The library's text starts with the option's name and a colon, so a bare --seconds at the
        // end of the line becomes "--seconds needs a value (S)".
        for (const auto& [o, word] : p.valued)
            if (what.rfind(o->get_name() + ":", 0) == 0) {
                error = o->get_name() + " needs a value (" + word + ")";
                return false;
            }
        error = what;
        return false;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    const Raw& raw = p.raw;

    // Leftovers, the whole line's and each subcommand's, first as typed.
    for (CLI::App* a : {&p.app, p.script, p.save, p.saveExport, p.saveImport})
        if (std::vector<std::string> rest = a->remaining(); !rest.empty()) {
            error = leftOver(rest.front());
            return false;
        }
    // The TakeLast policy lets the parser accept repeats, but count still tells how often the
    // option was typed. Thus "--seed 1 --seed 2" is an error and does not quietly mean 2.
    for (const auto& [o, word] : p.valued)
        if (o->count() > 1) {
            error = o->get_name() + " is given twice";
            return false;
        }

    // The mode: at most one of them, named in the order given.
    std::vector<std::pair<M, std::string>> modes;
    for (const CLI::Option* o : p.app.parse_order()) {
        // Window stands here for an option that chooses no mode, and the next line skips it.
        // Comparing with the last mode found lets "--headless --headless" count as one.
        M m = o == p.headless ? M::Headless : o == p.screenshot ? M::Screenshot : o == p.version ? M::Version : M::Window;
        if (m != M::Window && (modes.empty() || modes.back().first != m)) modes.emplace_back(m, o->get_name());
    }
    // Subcommands are added after the flags wherever they were typed, so "script FILE --headless"
    // reports that script cannot be combined with --headless.
    if (p.script->parsed()) modes.emplace_back(M::Script, "script");
    if (p.saveExport->parsed()) modes.emplace_back(M::SaveExport, "save export");
    if (p.saveImport->parsed()) modes.emplace_back(M::SaveImport, "save import");
    // A bare save chooses no mode, so without this check it would go on as if no mode had been
    // named.
    if (p.save->parsed() && !p.saveExport->parsed() && !p.saveImport->parsed()) {
        error = "save needs export FILE or import FILE";
        return false;
    }
    if (modes.size() > 1) {
        // For "--headless --screenshot a.png" this reads "--screenshot cannot be combined with
        // --headless".
        error = modes[1].second + " cannot be combined with " + modes[0].second;
        return false;
    }
    // When no mode was named, opt.mode keeps the default that CliOptions gives it.
    if (!modes.empty()) opt.mode = modes[0].first;
    if (opt.mode == M::Version) return true;

    // Asks whether the option was typed, not whether its text is empty, so --save "" is refused
    // below and not taken for a missing --save. The name has to be a registered one, because
    // get_option throws for others.
    auto given = [&](const char* name) { return p.app.get_option(name)->count() > 0; };
    if (opt.mode == M::Screenshot) {
        if (raw.screenshot.empty()) {
            error = "--screenshot needs a file name";
            return false;
        }
        opt.screenshotPath = raw.screenshot;
    }
    if (opt.mode == M::Script) {
        if (raw.scriptFile.empty()) {
            error = "script needs a FILE (or - for standard input)";
            return false;
        }
        opt.scriptFile = raw.scriptFile;
    }
    if (opt.mode == M::SaveExport || opt.mode == M::SaveImport) {
        if (raw.codeFile.empty()) {
            error = std::string(modeName(opt.mode)) + " needs a FILE";
            return false;
        }
        opt.codeFile = raw.codeFile;
    }
    if (given("--seconds")) {
        double s = 0;
        // Both ends are allowed. The comparisons need no care for NaN or infinity, since
        // parseDouble accepts only finite decimal numbers.
        if (!parseDouble(raw.seconds, s) || s < 0 || s > kMaxSeconds) {
            error = "--seconds must be a number from 0 to 10000000, not '" + raw.seconds + "'";
            return false;
        }
        opt.seconds = s;
    }
    if (given("--save")) {
        if (raw.save.empty()) {
            error = "--save needs a file name";
            return false;
        }
        opt.savePath = raw.save;
    }
    if (given("--seed")) {
        uint32_t n = 0;
        if (!parseUint32(raw.seed, n)) {
            error = "--seed must be a whole number from 0 to 4294967295, not '" + raw.seed + "'";
            return false;
        }
        opt.seed = n;
    }
    if (given("--font")) opt.fontPath = raw.font;
    if (given("--size")) {
        std::pair<int, int> wh;
        // A size that cannot be read and one out of range share this message, as parseSize gives
        // the same answer for both.
        if (!parseSize(raw.size, wh)) {
            error = "--size must be WxH with sides from 1 to 8192, not '" + raw.size + "'";
            return false;
        }
        opt.size = wh;
    }
    if (given("--net")) {
        net::Outcome o{};
        if (!net::outcomeFromName(raw.net, o)) {
            error = "--net must be ok, offline or http-error, not '" + raw.net + "'";
            return false;
        }
        opt.net = o;
    }
    if (given("--series")) {
        if (raw.series.empty()) {
            error = "--series needs a file name";
            return false;
        }
        opt.seriesPath = raw.series;
    }
    if (given("--every")) {
        double s = 0;
        // The lower bound is one frame of 1/60 s, about 0.016667, so 0.0167 passes and 0.0166 does
        // not.
        if (!parseDouble(raw.every, s) || s < 1.0 / 60 || s > kMaxSeconds) {
            error = "--every must be a number of seconds from 1/60 to 10000000, not '" + raw.every + "'";
            return false;
        }
        opt.seriesEvery = s;
    }
    if (given("--player")) {
        if (raw.player == "idle") opt.player = PlayerKind::Idle;
        else if (raw.player == "active") opt.player = PlayerKind::Active;
        else {
            error = "--player must be idle or active, not '" + raw.player + "'";
            return false;
        }
    }
    if (given("--scene")) opt.scene = raw.scene;
    // Needs no test for being given, because the flag stays false unless it was typed.
    opt.devAds = raw.devAds;
    if (given("--probe-url")) {
        if (raw.probeUrl.rfind("https://", 0) != 0 && raw.probeUrl.rfind("http://", 0) != 0) {
            error = "--probe-url must be an http:// or https:// address, not '" + raw.probeUrl + "'";
            return false;
        }
        opt.probeUrl = raw.probeUrl;
    }

    // Lists the modes an option is allowed in. An option that was not given passes in every mode;
    // otherwise a mode outside the list sets the error, as in "--size does not apply to
    // --headless".
    auto only = [&](bool isGiven, const char* what, std::initializer_list<M> modes) {
        if (!isGiven) return true;
        for (M m : modes)
            if (m == opt.mode) return true;
        error = std::string(what) + " does not apply to " + modeName(opt.mode);
        return false;
    };
    // The chain of && stops at the first option that does not fit, so its message is not
    // overwritten by a later one. Values were converted before this point, so "--headless --size
    // abc" complains about the value and not about the mode. A new option needs its own row here,
    // or it is accepted in every mode.
    if (!(only(opt.seconds.has_value(), "--seconds", {M::Headless, M::Screenshot}) &&
           only(opt.size.has_value(), "--size", {M::Screenshot, M::Script}) &&
           only(opt.fontPath.has_value(), "--font", {M::Window, M::Screenshot, M::Script}) &&
           only(opt.seed.has_value(), "--seed", {M::Window, M::Headless, M::Screenshot, M::Script}) &&
           only(opt.net.has_value(), "--net", {M::Headless}) &&
           only(opt.seriesPath.has_value(), "--series", {M::Headless}) &&
           only(opt.seriesEvery.has_value(), "--every", {M::Headless}) &&
           only(opt.player.has_value(), "--player", {M::Headless}) &&
           only(opt.probeUrl.has_value(), "--probe-url", {M::Window}) &&
           only(opt.scene.has_value(), "--scene", {M::Window, M::Screenshot}) &&
           only(opt.devAds, "--dev-ads", {M::Window})))
        return false;
    // Only a headless run can get here with --every. The reverse is allowed: --series alone leaves
    // seriesEvery empty.
    if (opt.seriesEvery && !opt.seriesPath) {
        error = "--every needs --series";
        return false;
    }
    return true;
}

// Works on the streams it is given, so a caller can supply input and capture output without the
// standard ones. Argument errors go to err and leave out empty.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    CliOptions opt;
    std::string error;
    if (!parseCli(args, opt, error)) {
        err << kAppName << ": " << error << " (see " << kAppName << " --help)\n";
        return kExitError;
    }
    switch (opt.mode) {
        case CliOptions::Mode::Help:
            out << opt.helpText;
            return kExitOk;
        case CliOptions::Mode::Version:
            out << versionText() << '\n';
            return kExitOk;
        case CliOptions::Mode::Script: return runScript(opt, in, out, err);
        case CliOptions::Mode::Headless: return runHeadless(opt, in, out, err);
        case CliOptions::Mode::Screenshot: return runScreenshot(opt, in, out, err);
        case CliOptions::Mode::Window: return runWindow(opt, in, out, err);
        case CliOptions::Mode::SaveExport: return runSaveExport(opt, in, out, err);
        case CliOptions::Mode::SaveImport: return runSaveImport(opt, in, out, err);
    }
    // Reached only if the mode holds a value outside the enumeration, since each case above
    // returns.
    return kExitError;
}

int runCli(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's own name; without further arguments the list is
    // empty.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return runCli(args, std::cin, std::cout, std::cerr);
}

}  // namespace app
