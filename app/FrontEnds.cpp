#include "app/FrontEnds.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <iostream>
#include <vector>

#include "app/Players.h"
#include "app/Script.h"
#include "app/Series.h"
#include "app/Session.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/SaveKeys.h"
#include "platform/core/Files.h"
#include "platform/core/Numbers.h"
#include "platform/render/Render.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"

namespace app {

using cundang::Cun;

namespace {

constexpr double kHeadlessSeconds = 600;
constexpr double kScreenshotSeconds = 0;
constexpr double kSeriesEverySeconds = 60;
// A scenario is a few hundred lines; a script file larger is not one.
constexpr size_t kMaxScriptBytes = 4u << 20;

void drawProgress(std::ostream& err, int64_t done, int64_t total) {
    constexpr int kWidth = 30;
    int filled = total > 0 ? int(done * kWidth / total) : kWidth;
    int percent = total > 0 ? int(done * 100 / total) : 100;
    err << "\r[" << std::string(size_t(filled), '#') << std::string(size_t(kWidth - filled), ' ') << "] "
        << percent << "% " << eng::formatF1(double(done) * kFrameTime) << " s";
    err.flush();
}

std::string storedValue(eng::Store& s, const char* key) {
    if (s.hasInt(key)) return std::to_string(s.getInt(key, 0));
    if (s.hasFloat(key)) return eng::formatFloatRoundTrip(s.getFloat(key, 0));
    return "(not saved)";
}

// "coins (jin): 12\n": the label names the saved key it shows.
std::string storedLine(const char* label, eng::Store& s, Cun c) {
    const char* key = cundang::key(c);
    return std::string(label) + " (" + key + "): " + storedValue(s, key) + '\n';
}

}  // namespace

SessionOptions sessionOptions(const CliOptions& opt) {
    SessionOptions s;
    s.savePath = opt.savePath;
    s.seed = opt.seed;
    return s;
}

namespace {

// "3 (first at 312.5 s)", or "0".
std::string counted(const Milestone& m) {
    return m.count > 0 ? std::to_string(m.count) + " (first at " + eng::formatF1(m.first) + " s)" : "0";
}

}  // namespace

int runHeadless(const CliOptions& opt, std::istream&, std::ostream& out, std::ostream& err) {
    // Without --save a fresh temporary save: a test run never plays on the
    // player's own progress unless asked to.
    SessionOptions so = sessionOptions(opt);
    // The device clock starts now and then moves with the simulated frames.
    so.clock = std::floor(eng::Clock().unixSeconds());
    so.net = opt.net.value_or(net::Outcome::Success);
    Session session;
    if (!session.open(so, err) || !session.loadGame(err)) return kExitError;
    eng::Engine& e = session.engine();
    SeriesWriter series;
    if (opt.seriesPath && !series.open(*opt.seriesPath, err)) return kExitError;
    const int64_t every = std::max<int64_t>(1, framesFor(opt.seriesEvery.value_or(kSeriesEverySeconds)));

    // A progress bar only for a person watching standard error.
    const bool progress = &err == &std::cerr && stderrIsTerminal();
    const int64_t total = framesFor(opt.seconds.value_or(kHeadlessSeconds));
    int lastPercent = -1;
    RunRecord record;
    std::unique_ptr<HeadlessPlayer> player = makePlayer(opt.player.value_or(PlayerKind::Idle));
    bool failed = false;
    int64_t rowAt = 0;  // the frame of the last row written
    auto row = [&](int64_t done) {
        rowAt = done;
        series.write(record.takeRow(e, double(done) / 60.0));
    };
    FrameHook eachFrame = [&](int64_t done) {
        const double seconds = double(done) * kFrameTime;
        record.afterFrame(e, seconds);
        // Before the player's presses: a restart pressed leaves the old craft
        // with placeholder hit points until the reload.
        if (series.isOpen() && done % every == 0 && done != total) row(done);
        if (!player->afterFrame(session, record, seconds, err)) {
            failed = true;
            e.quit();
        }
        if (!progress) return;
        int percent = int(done * 100 / total);
        if (percent == lastPercent) return;
        lastPercent = percent;
        drawProgress(err, done, total);
    };
    // Before the first frame too: a new game waits on its start button.
    record.afterFrame(e, 0);
    if (series.isOpen() && total > 0) row(0);
    if (!player->afterFrame(session, record, 0, err)) return kExitError;
    const auto wallStart = std::chrono::steady_clock::now();
    const int64_t frames = session.run(total, kFrameTime, eachFrame);
    if (progress) err << '\n';
    if (failed) return kExitError;
    // The last row is the end, after the last presses, as the summary is.
    if (series.isOpen() && rowAt != frames) row(frames);
    e.quit();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!series.close(err)) return kExitError;

    eng::Store& s = eng::storeOf(e);
    Player* craft = Player::player();
    out << "simulated seconds: " << eng::formatGeneral(double(frames) / 60.0) << '\n'
        << "frames: " << frames << " of 1/60 s\n"
        << "game time (scaled): " << eng::formatF2(e.time().time) << " s\n"
        << "wall time: " << eng::formatF2(wall) << " s\n"
        << "save: " << (opt.savePath ? s.path() : "a fresh temporary one, gone after the run (--save PATH keeps it)")
        << '\n'
        << "deaths: " << record.deaths.count;
    if (record.deaths.count > 0) out << " (first at " << eng::formatF1(record.deaths.first) << " s)";
    out << '\n'
        << "enemy level reached: " << record.enemyLevelReached << '\n'
        << "player level reached: " << record.playerLevelReached << '\n'
        << storedLine("coins", s, Cun::jin) << storedLine("kills", s, Cun::shadishu)
        << storedLine("gems", s, Cun::lvbaoshi) << storedLine("enemy level", s, Cun::direndengji)
        << storedLine("player level", s, Cun::playdengji)
        << "ended: " << (craft && !craft->isdie ? "alive" : "dead") << '\n';
    if (player->collected().empty()) out << "offline reward: none\n";
    for (const std::string& c : player->collected()) out << "offline reward collected: " << c << '\n';
    if (std::string note = session.saveNote(); !note.empty()) out << "save note: " << note << '\n';
    // The milestones, after the lines other builds and tests compare.
    out << "player: " << (opt.player.value_or(PlayerKind::Idle) == PlayerKind::Active ? "active" : "idle") << '\n'
        << "last death at: " << (record.deaths.count > 0 ? eng::formatF1(record.deaths.last) + " s" : "never") << '\n'
        << "re-creations: " << counted(record.recreations) << '\n'
        << "rebirths: " << counted(record.rebirths) << '\n'
        << "boss kills: " << counted(record.bossKills) << '\n'
        << "reincarnations: " << counted(record.reincarnations) << '\n'
        << "enemy level reached at: " << eng::formatF1(record.enemyLevelReachedAt) << " s\n";
    player->report(out);
    return session.saved(err) ? kExitOk : kExitError;
}

int runScreenshot(const CliOptions& opt, std::istream&, std::ostream& out, std::ostream& err) {
    SessionOptions so = sessionOptions(opt);
    so.clock = kFixedClock;  // the same picture whenever it is taken
    so.net = net::Outcome::Success;
    Session session;
    if (!session.open(so, err)) return kExitError;
    const std::string font = opt.fontPath.value_or("");
    eng::Renderer renderer(font);
    if (!renderer.ok()) {
        if (!font.empty()) {
            err << kAppName << ": " << renderer.error() << '\n';  // it names the font
            return kExitError;
        }
        err << kAppName << ": the screenshot has no text: " << renderer.error() << '\n';
    }
    if (!session.loadScene(opt.scene.value_or(""), err)) return kExitError;
    // Seconds of play are played as the headless run plays them: start
    // pressed, and again after a death. None: the start screen.
    const int64_t frames = framesFor(opt.seconds.value_or(kScreenshotSeconds));
    if (frames > 0) {
        RunRecord record;
        IdlePlayer player;
        record.afterFrame(session.engine(), 0);
        bool failed = !player.afterFrame(session, record, 0, err);
        if (!failed)
            session.run(frames, kFrameTime, [&](int64_t done) {
                const double seconds = double(done) * kFrameTime;
                record.afterFrame(session.engine(), seconds);
                if (!failed && !player.afterFrame(session, record, seconds, err)) {
                    failed = true;
                    session.engine().quit();
                }
            });
        if (failed) return kExitError;
    } else {
        // One frame: before it no label has been filled yet, which no player ever sees.
        session.run(1);
    }
    const auto [width, height] = opt.size.value_or(std::pair{kShotWidth, kShotHeight});
    renderer.render(session.engine(), width, height);
    std::string why;
    if (!renderer.writePng(opt.screenshotPath, &why)) {
        err << kAppName << ": " << why << '\n';  // it names the file
        return kExitError;
    }
    out << "wrote " << opt.screenshotPath << " (" << width << "x" << height << ")\n";
    return session.saved(err) ? kExitOk : kExitError;
}

int runScript(const CliOptions& opt, std::istream& stdIn, std::ostream& out, std::ostream& err) {
    // A script file is read whole first: only a regular file, up to a bound
    // (a pipe or a device is refused); standard input is read as it comes.
    std::istringstream file;
    std::istream* in = &stdIn;
    if (opt.scriptFile != "-") {
        std::string text, why;
        if (!eng::readRegularFile(opt.scriptFile, kMaxScriptBytes, text, why)) {
            err << kAppName << ": cannot open the script " << opt.scriptFile << ": " << why << '\n';
            return kExitError;
        }
        file.str(std::move(text));
        in = &file;
    }
    // The script sets its own clock (kFixedClock unless it says otherwise).
    Session session;
    SessionOptions sessionOpt = sessionOptions(opt);
    sessionOpt.net = net::Outcome::Success;  // until the script says otherwise with `net`
    if (!session.open(sessionOpt, err)) return kExitError;
    ScriptOptions so;
    so.web = session.fixedWeb();
    so.ads = session.ads();
    if (opt.fontPath) so.fontPath = *opt.fontPath;
    if (opt.size) {
        so.shotWidth = opt.size->first;
        so.shotHeight = opt.size->second;
    }
    Script script(session.engine(), out, err, so);
    int status = script.run(*in);
    out.flush();
    if (!session.saved(err) && status == kExitOk) return kExitError;
    return status;
}

}  // namespace app
