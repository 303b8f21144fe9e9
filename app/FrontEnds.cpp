#include "app/FrontEnds.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <iostream>
#include <vector>

#include "app/Script.h"
#include "app/Session.h"
#include "JiaoBen/LiXian.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Files.h"
#include "platform/core/Numbers.h"
#include "platform/render/Render.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"

namespace app {

namespace {

constexpr double kHeadlessSeconds = 600;
constexpr double kScreenshotSeconds = 0;
constexpr const char* kDeathPanel = "sile";
constexpr const char* kRestartButton = "silebut1";
// A scenario is a few hundred lines; a script file larger is not one.
constexpr size_t kMaxScriptBytes = 4u << 20;
// The plain collect buttons of the offline window and of its failure window
// (no network): what a player who leaves the game alone presses.
constexpr const char* kOfflineCollect = "Lixianbut";
constexpr const char* kOfflineSmallCollect = "lixianshibaibut";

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

// A player who leaves the game alone: collects what the offline window
// offers, presses 开始游戏 whenever it is shown, and 重新开始 whenever the
// craft has died, each after a moment to see it (a press in the very frame a
// scene is reloaded would come before the new scene has started). Counts the
// deaths and the highest levels seen, which restarts take back down.
struct IdlePlayer {
    static constexpr double kReactionSeconds = 0.5;

    int deaths = 0;
    double firstDeath = 0;
    int32_t enemyLevel = 0, playerLevel = 0;
    bool panelShown = false;
    std::string seen;  // the button waiting for its press
    double seenAt = 0;
    // What the offline windows paid, one line each, for the summary.
    std::vector<std::string> collected;

    static bool aliveNow() {
        Player* p = Player::player();
        return p && !p->isdie;
    }

    // False (with a message) when a button the player needs does not take the press.
    bool afterFrame(Session& session, double seconds, std::ostream& err) {
        eng::Engine& e = session.engine();
        if (ZidanButton* zb = ZidanButton::zidanbuttondanli()) {
            enemyLevel = std::max(enemyLevel, zb->direndengji);
            playerLevel = std::max(playerLevel, zb->playDengji);
        }
        const bool dead = e.find(kDeathPanel) != nullptr;
        if (dead && !panelShown && deaths++ == 0) firstDeath = seconds;
        panelShown = dead;
        const std::string wanted = dead                        ? kRestartButton
                                   : e.find(kOfflineCollect)      ? kOfflineCollect
                                   : e.find(kOfflineSmallCollect) ? kOfflineSmallCollect
                                                                  : kStartButton;
        if (!e.find(wanted)) {
            seen.clear();
            return true;
        }
        if (seen != wanted) {
            seen = wanted;
            seenAt = seconds;
        }
        if (seconds - seenAt < kReactionSeconds) return true;
        seen.clear();
        const bool offline = wanted == kOfflineCollect || wanted == kOfflineSmallCollect;
        const Resources before = resources();
        int32_t away = 0;
        if (eng::GameObject* o = e.find(kOfflineTracker))
            if (LiXian* lx = o->getComponent<LiXian>()) away = lx->a;
        std::string why;
        if (!session.press(wanted, why)) {
            err << kAppName << ": the button " << wanted << " " << why << '\n';
            return false;
        }
        if (offline) {
            const Resources after = resources();
            collected.push_back(eng::formatInt(away) + " s away" +
                                (wanted == kOfflineSmallCollect ? ", no network: the small reward" : "") + ", " +
                                eng::formatInt(eng::wrapSub(after.coins, before.coins)) + " coins, " +
                                eng::formatInt(eng::wrapSub(after.kills, before.kills)) + " kills, " +
                                eng::formatInt(eng::wrapSub(after.gems, before.gems)) + " gems");
        }
        return true;
    }

private:
    static constexpr const char* kOfflineTracker = "lixian";
    struct Resources {
        int32_t coins = 0, kills = 0, gems = 0;
    };
    static Resources resources() {
        ZidanButton* zb = ZidanButton::zidanbuttondanli();
        return zb ? Resources{zb->jinbishu, zb->shadishu, zb->lvbaoshi} : Resources{};
    }
};

}  // namespace

SessionOptions sessionOptions(const CliOptions& opt) {
    SessionOptions s;
    s.savePath = opt.savePath;
    s.seed = opt.seed;
    return s;
}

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

    // A progress bar only for a person watching standard error.
    const bool progress = &err == &std::cerr && stderrIsTerminal();
    const int64_t total = framesFor(opt.seconds.value_or(kHeadlessSeconds));
    int lastPercent = -1;
    IdlePlayer player;
    bool failed = false;
    FrameHook eachFrame = [&](int64_t done) {
        if (!player.afterFrame(session, double(done) * kFrameTime, err)) {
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
    if (!player.afterFrame(session, 0, err)) return kExitError;
    const auto wallStart = std::chrono::steady_clock::now();
    const int64_t frames = session.run(total, kFrameTime, eachFrame);
    if (progress) err << '\n';
    if (failed) return kExitError;
    e.quit();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    eng::Store& s = eng::storeOf(e);
    out << "simulated seconds: " << eng::formatGeneral(double(frames) / 60.0) << '\n'
        << "frames: " << frames << " of 1/60 s\n"
        << "game time (scaled): " << eng::formatF2(e.time().time) << " s\n"
        << "wall time: " << eng::formatF2(wall) << " s\n"
        << "save: " << (opt.savePath ? s.path() : "a fresh temporary one, gone after the run (--save PATH keeps it)")
        << '\n'
        << "deaths: " << player.deaths;
    if (player.deaths > 0) out << " (first at " << eng::formatF1(player.firstDeath) << " s)";
    out << '\n'
        << "enemy level reached: " << player.enemyLevel << '\n'
        << "player level reached: " << player.playerLevel << '\n'
        << "coins (jin): " << storedValue(s, "jin") << '\n'
        << "kills (shadishu): " << storedValue(s, "shadishu") << '\n'
        << "gems (lvbaoshi): " << storedValue(s, "lvbaoshi") << '\n'
        << "enemy level (direndengji): " << storedValue(s, "direndengji") << '\n'
        << "player level (playdengji): " << storedValue(s, "playdengji") << '\n'
        << "ended: " << (player.aliveNow() ? "alive" : "dead") << '\n';
    if (player.collected.empty()) out << "offline reward: none\n";
    for (const std::string& c : player.collected) out << "offline reward collected: " << c << '\n';
    if (std::string note = session.saveNote(); !note.empty()) out << "save note: " << note << '\n';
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
        IdlePlayer player;
        bool failed = !player.afterFrame(session, 0, err);
        if (!failed)
            session.run(frames, kFrameTime, [&](int64_t done) {
                if (!failed && !player.afterFrame(session, double(done) * kFrameTime, err)) {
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
