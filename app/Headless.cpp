/*
 * Runs the game without a window, either from its start button to a text summary or to a single
 * picture of the scene. Both runs build an engine, attach a store, settle the seed and the clock,
 * load the game scene and then step frames of a fixed length. The store, seed and clock come
 * before the scene, so whatever the scene does while loading already works with them. Each setup
 * step reports its own failure on the error stream, and the run then ends with the error status.
 * The helpers for opening a save and counting frames are open to other callers too.
 */
#include "app/Headless.h"

#include <algorithm>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/core/Engine.h"
#include "scene/GameScene.h"
#include "platform/core/Numbers.h"
#include "platform/render/Render.h"
#include "app/Script.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"

namespace app {

// The log is emptied before the open, so the error lines printed on failure come from this open
// and not from earlier work.
bool attachStore(eng::Engine& engine, const std::string& path, std::ostream& err) {
    eng::Log& log = engine.log();
    log.take();
    std::unique_ptr<eng::Store> s = eng::Store::open(path, log);
    std::vector<eng::Log::Line> lines = log.take();
    if (!s) {
        err << "idleshooter: cannot use the save file " << path;
        for (const eng::Log::Line& l : lines)
            if (l.error) err << " (" << l.text << ")";
        err << '\n';
        return false;
    }
    // The note has to be read here, because the next step moves the store into the engine and
    // leaves s empty.
    if (!s->recoveryNote().empty()) err << "idleshooter: " << s->recoveryNote() << '\n';
    engine.setStore(std::move(s));
    return true;
}

// An empty dir_ means that no folder was made, so nothing is removed. Removal errors go into ec
// and are dropped, since a destructor must not throw.
TempSave::~TempSave() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// mkdtemp writes the folder's name over the six X characters, so it needs a writable buffer that
// ends in NUL; the + 1 copies that NUL. With TMPDIR set to /var/tmp the buffer starts as
// /var/tmp/idleshooter-XXXXXX. dir_ is set only after success, so after a failed first call the
// destructor has nothing to remove.
bool TempSave::create(std::string& err) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] ? tmp : "/tmp";
    std::vector<char> name(base.begin(), base.end());
    const char* pattern = "/idleshooter-XXXXXX";
    name.insert(name.end(), pattern, pattern + std::strlen(pattern) + 1);
    if (!::mkdtemp(name.data())) {
        err = "cannot make a temporary folder in " + base + ": " + std::strerror(errno);
        return false;
    }
    dir_ = name.data();
    path_ = dir_ + "/save.db";
    return true;
}

// A given path returns before any folder is made, so the destructor does not delete the caller's
// own save. An empty result is the sign of failure.
std::string TempSave::pathOr(const std::string& given, std::ostream& err) {
    if (!given.empty()) return given;
    std::string why;
    if (!create(why)) {
        err << "idleshooter: " << why << '\n';
        return {};
    }
    return path_;
}

// Part of a frame counts as a whole one: 0.51 s is 30.6 frames and gives 31. The slack of a
// millionth of a frame keeps a product that rounding left just above 60 from becoming 61. Zero and
// negative seconds give 0.
int64_t framesFor(double seconds) {
    double n = std::ceil(seconds * 60.0 - 1e-6);
    return n > 0 ? int64_t(n) : 0;
}

namespace {

// Loads the game scene; false (with a message) when this build has none.
bool loadGame(eng::Engine& e, std::ostream& err) {
    // Registration has to come first, since hasScene and loadSceneNow look the scene up by its
    // name.
    scene::registerGameScene(e);
    if (!e.hasScene(scene::kGameScene) || !e.loadSceneNow(scene::kGameScene)) {
        err << "idleshooter: the game scene " << scene::kGameScene << " is not in this build yet\n";
        return false;
    }
    return true;
}

// Presses the start button as a player would. False with a message when no
// shown start button took the click.
bool pressStart(eng::Engine& e, std::ostream& err) {
    eng::GameObject* start = e.find(kStartButton);
    if (!start) {
        err << "idleshooter: the start button " << kStartButton << " is not shown\n";
        return false;
    }
    // The click runs game code that may destroy objects, so the button is held through a reference
    // and looked up again afterwards.
    eng::ObjectRef ref(start);
    eng::UiEvents ui(e);
    eng::GameObject* taker = ui.clickAt(*start);
    bool took = false;
    // The click may land on a child of the button, such as its caption, so the walk goes from the
    // taker up through its parents. With no taker the loop does not run and took stays false.
    for (eng::GameObject* p = taker; p && !took; p = p->parent()) took = (p == ref.get());
    if (!took) {
        err << "idleshooter: the start button " << kStartButton << " did not take the click"
            << (taker ? " (blocked by " + taker->name() + ")" : std::string()) << '\n';
        return false;
    }
    return true;
}

// The carriage return draws each bar over the last one, and the caller ends the line after the
// final bar. For 150 of 600 frames, 7 of the 30 cells are filled and the text says 25% and 2.5 s.
// A total of 0 shows a full bar and avoids a division by zero.
void drawProgress(std::ostream& err, int64_t done, int64_t total) {
    constexpr int kWidth = 30;
    int filled = total > 0 ? int(done * kWidth / total) : kWidth;
    int percent = total > 0 ? int(done * 100 / total) : 100;
    err << "\r[" << std::string(size_t(filled), '#') << std::string(size_t(kWidth - filled), ' ') << "] "
        << percent << "% " << eng::formatF1(double(done) * kFrameTime) << " s";
    err.flush();
}

// The has checks come first, so a saved 0 can be told from a key that was not saved.
std::string storedValue(eng::Store& s, const char* key) {
    if (s.hasInt(key)) return std::to_string(s.getInt(key, 0));
    if (s.hasFloat(key)) return eng::formatFloatRoundTrip(s.getFloat(key, 0));
    return "(not saved)";
}

}  // namespace

int runHeadless(const HeadlessOptions& opt, std::ostream& out, std::ostream& err) {
    eng::Engine e;
    net::FixedWeb web(e, opt.net);
    if (!attachStore(e, opt.savePath, err)) return kExitError;
    if (opt.seed) e.random().seed(*opt.seed);
    // The device clock starts now and then moves with the simulated frames.
    e.clock().set(std::floor(e.clock().unixSeconds()));
    if (!loadGame(e, err)) return kExitError;
    if (!pressStart(e, err)) return kExitError;

    const int64_t total = framesFor(opt.seconds);
    const auto wallStart = std::chrono::steady_clock::now();
    int lastPercent = -1;
    int64_t frames = 0;
    // The game may quit by itself, so frames holds the number really run, and the summary is
    // worked out from it.
    for (; frames < total && !e.quitting(); ++frames) {
        e.runFrame(kFrameTime);
        if (opt.progress) {
            // The loop body runs only when total is above 0, so the division is valid. A run of
            // 36000 frames redraws about once in 360 frames, and the start value of -1 makes the
            // first frame draw.
            int percent = int((frames + 1) * 100 / total);
            if (percent != lastPercent) {
                lastPercent = percent;
                drawProgress(err, frames + 1, total);
            }
        }
    }
    if (opt.progress) err << '\n';
    // Quitting comes before the store is read, so the summary shows the values as they stand
    // afterwards.
    e.quit();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    eng::Store& s = e.store();
    out << "simulated seconds: " << eng::formatGeneral(double(frames) / 60.0) << '\n'
        << "frames: " << frames << " of 1/60 s\n"
        << "game time (scaled): " << eng::formatF2(e.time().time) << " s\n"
        << "wall time: " << eng::formatF2(wall) << " s\n"
        << "save: " << s.path() << '\n'
        << "coins (jin): " << storedValue(s, "jin") << '\n'
        << "kills (shadishu): " << storedValue(s, "shadishu") << '\n'
        << "gems (lvbaoshi): " << storedValue(s, "lvbaoshi") << '\n'
        << "enemy level (direndengji): " << storedValue(s, "direndengji") << '\n'
        << "player level (playdengji): " << storedValue(s, "playdengji") << '\n';
    if (!s.recoveryNote().empty()) out << "save note: " << s.recoveryNote() << '\n';
    return kExitOk;
}

int runScreenshot(const ScreenshotOptions& opt, std::ostream& out, std::ostream& err) {
    // Declared before the engine and so destroyed after it: the store is gone by the time its
    // folder is removed.
    TempSave temp;
    const std::string savePath = temp.pathOr(opt.savePath, err);
    if (savePath.empty()) return kExitError;
    eng::Engine e;
    net::FixedWeb web(e);
    if (!attachStore(e, savePath, err)) return kExitError;
    if (opt.seed) e.random().seed(*opt.seed);
    e.clock().set(kScriptDefaultClock);  // the same picture whenever it is taken
    eng::Renderer renderer(opt.fontPath);
    // A font the user named must work, but without a named one the picture is still made, only
    // with no text.
    if (!renderer.ok()) {
        if (!opt.fontPath.empty()) {
            err << "idleshooter: cannot use the font: " << renderer.error() << '\n';
            return kExitError;
        }
        err << "idleshooter: the screenshot has no text: " << renderer.error() << '\n';
    }
    if (!loadGame(e, err)) return kExitError;
    // At least one frame: before it no label has been filled yet, which no player ever sees.
    const int64_t n = std::max<int64_t>(1, framesFor(opt.seconds));
    for (int64_t i = 0; i < n && !e.quitting(); ++i) e.runFrame(kFrameTime);
    renderer.render(e, opt.width, opt.height);
    std::string why;
    if (!renderer.writePng(opt.path, &why)) {
        err << "idleshooter: cannot write " << opt.path << ": " << why << '\n';
        return kExitError;
    }
    out << "wrote " << opt.path << " (" << opt.width << "x" << opt.height << ")\n";
    return kExitOk;
}

}  // namespace app
