/*
 * Sets up one run of the game and steps it frame by frame. Opening goes in dependency order: log
 * output first, then the save store, which must open before anything else is built, then seed,
 * clock, web, adverts and sound, and last the scenes, which are registered there but loaded by a
 * later call. A run without a named or player save lives in a temporary folder, removed by its
 * owner's destructor or, when a stop signal ends the process, by a handler that reads the path
 * from a global buffer.
 */
#include "app/Session.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>  // mkdtemp
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "app/AdvertCard.h"
#include "app/LogOutput.h"
#include "platform/ads/AdSettings.h"
#include "JiaoBen/YinXiao.h"
#include "platform/audio/DeviceAudio.h"
#include "platform/store/Store.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"
#include "scene/GameScene.h"
#include "scene/ShipinScene.h"

namespace app {

namespace {

// Where the settings write and read save codes, beside the save.
constexpr const char* kCodeFile = "save-code.txt";

// The folder of the newest live TempSave, for the signal handler.
char g_tempDir[4096];
// Nonzero only while g_tempDir holds a complete path; the handler reads the buffer on no other
// condition.
volatile sig_atomic_t g_tempDirSet = 0;

// Removes g_tempDir and the files in it with system calls only, as a signal
// handler may.
void removeTempDirInHandler() {
#if defined(__linux__)
    // rmdir succeeds only on an empty folder, so a failure leads to a pass that unlinks the
    // entries and then to another try. With just the save file inside, the first rmdir fails, pass
    // 0 unlinks it and the second rmdir ends the loop. The bound stops it when something cannot be
    // unlinked, such as a subfolder.
    for (int pass = 0; pass < 3 && ::rmdir(g_tempDir) != 0; ++pass) {
        int fd = ::open(g_tempDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        alignas(8) char buf[8192];
        long n;
        while ((n = ::syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0) {
            // linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            for (long at = 0; at < n;) {
                // The length sits at offset 8 + 8 = 16 and the name at 16 + 2 + 1 = 19. It is
                // copied out bytewise because buf is a plain char array.
                unsigned short len;
                std::memcpy(&len, buf + at + 16, sizeof len);
                const char* name = buf + at + 19;
                if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
                    ::unlinkat(fd, name, 0);
                // Records vary in size with their names, so the stored length is the only way to
                // the next one.
                at += len;
            }
        }
        ::close(fd);
    }
#endif
}

// Restoring the default action and raising the signal again lets the process still end by that
// signal, so its parent sees the true cause. The signal is blocked while its handler runs, so the
// raised one takes effect on return.
void onStopSignal(int sig) {
    if (g_tempDirSet) removeTempDirInHandler();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Once, and only where the signal would end the process anyway.
void cleanUpOnStopSignals() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction old {};
        // A signal that is ignored, as SIGHUP is under nohup, or that has another handler keeps
        // its disposition.
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

}  // namespace

TempSave::~TempSave() {
    if (dir_.empty()) return;
    // A newer TempSave may have put its own folder in the buffer; the flag is then left up for
    // that one.
    if (g_tempDirSet && dir_ == g_tempDir) g_tempDirSet = 0;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool TempSave::create(std::string& err) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] ? tmp : "/tmp";
    // mkdtemp overwrites the six X's in place, so it needs a writable, terminated buffer. With
    // TMPDIR unset or empty the pattern starts with "/tmp/".
    std::vector<char> name(base.begin(), base.end());
    const std::string pattern = std::string("/") + kAppName + "-XXXXXX";
    name.insert(name.end(), pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        err = "cannot make a temporary folder in " + base + ": " + std::strerror(errno);
        return false;
    }
    dir_ = name.data();
    path_ = dir_ + "/save.db";
    // A path too long for the buffer still works as a save folder, but then only the destructor
    // removes it.
    if (dir_.size() < sizeof g_tempDir) {
        // Lowered during the copy, so a signal arriving halfway cannot make the handler act on a
        // mixed path.
        g_tempDirSet = 0;
        std::memcpy(g_tempDir, dir_.c_str(), dir_.size() + 1);
        g_tempDirSet = 1;
        cleanUpOnStopSignals();
    }
    return true;
}

int64_t runFrames(eng::Engine& e, int64_t n, float dt, const FrameHook& after) {
    int64_t done = 0;
    // Quitting is tested before each frame, so the frame that asks to quit is still finished,
    // counted and passed to the hook. An engine already quitting gives 0.
    while (done < n && !e.quitting()) {
        e.runFrame(dt);
        if (eng::Audio* a = eng::Audio::current()) a->endFrame(dt);
        ++done;
        if (after) after(done);
    }
    return done;
}

bool Session::open(const SessionOptions& opt, std::ostream& err) {
    std::string why;
    // A log file that cannot be used is reported but does not stop the run.
    if (!sendLogTo(engine_.log(), err, opt.logFile.value_or(""), why))
        err << kAppName << ": " << why << '\n';
    std::string path;
    if (opt.savePath) {
        path = *opt.savePath;
    } else if (opt.playerSave) {
        path = eng::Store::defaultPath(kAppName);
    } else {
        if (!temp_.create(why)) {
            err << kAppName << ": " << why << '\n';
            return false;
        }
        path = temp_.path();
    }

    // The store's lines at open are not the run's log (a script's `log`);
    // its warnings and errors, on `err` already, say why a file cannot be used.
    engine_.log().take();
    std::unique_ptr<eng::Store> store = eng::Store::open(path, engine_.log());
    const std::vector<eng::Log::Line> said = engine_.log().take();
    if (!store) {
        // Each error of the store names the file; the reason is said once.
        bool told = false;
        for (const eng::Log::Line& l : said) told = told || l.error;
        if (!told) err << kAppName << ": cannot use the save file " << path << '\n';
        return false;
    }
    eng::setStore(engine_, std::move(store));
    if (std::string note = saveNote(); !note.empty()) err << kAppName << ": " << note << '\n';

    if (opt.seed) engine_.random().seed(*opt.seed);
    if (opt.clock) engine_.clock().set(*opt.clock);
    if (opt.net) {
        auto fixed = std::make_unique<net::FixedWeb>(engine_, *opt.net);
        // The plain pointer is taken before ownership moves to web_, and stays valid as long as
        // web_ keeps that object.
        fixedWeb_ = fixed.get();
        web_ = std::move(fixed);
    } else {
        web_ = net::makeNetworkWeb(engine_);
    }
    if (opt.probeUrl) web_->probe.url = *opt.probeUrl;
    ads_ = std::make_unique<ads::SimulatedAds>(engine_, opt.adsMode);
    ads_->setPresenter([this](const ads::SimulatedAds::Screen& s) { presentAdverts(engine_, s); });
    if (opt.playerAdSettings) {
        ads::SettingsLoad load = ads::loadSettings(kAppName, [](const char* name) -> std::optional<std::string> {
            const char* v = std::getenv(name);
            return v ? std::optional<std::string>(v) : std::nullopt;
        });
        for (const std::string& w : load.warnings) engine_.log().warning("advertising settings: " + w);
        // Without settings the game plays on with no adverts.
        if (!load.problem.empty()) err << kAppName << ": " << load.problem << "; no adverts this run\n";
        ads_->settings = load.settings;
    } else {
        ads_->settings = ads::developmentSettings();
    }
    if (opt.playerAudio)
        audio_ = std::make_unique<eng::Audio>(engine_, eng::makeDeviceOutput(), eng::makePlayerVolumeStore(kAppName));
    else
        audio_ = std::make_unique<eng::Audio>(engine_, opt.audioOutput ? opt.audioOutput() : nullptr);
    yinxiao::dingyi(*audio_);
    SheZhiHost host;
    host.clipboard = opt.clipboard;
    host.files = opt.files;
    // For a bare file name such as "my.db" the parent path is empty, so the code file is looked
    // for in the working directory.
    host.codeFile = (std::filesystem::path(path).parent_path() / kCodeFile).string();
    scene::registerGameScene(engine_, std::move(host));
    scene::registerShipinScene(engine_);
    return true;
}

bool Session::loadGame(std::ostream& err) {
    if (!engine_.hasScene(scene::kGameScene) || !engine_.loadSceneNow(scene::kGameScene)) {
        err << kAppName << ": the game scene " << scene::kGameScene << " is not in this build yet\n";
        return false;
    }
    return true;
}

bool Session::loadScene(const std::string& name, std::ostream& err) {
    if (name.empty()) return loadGame(err);
    if (!engine_.hasScene(name) || !engine_.loadSceneNow(name)) {
        err << kAppName << ": no scene named " << name << '\n';
        return false;
    }
    return true;
}

bool Session::press(const std::string& name, std::string& why) {
    eng::GameObject* target = engine_.find(name);
    if (!target) {
        why = "is not shown";
        return false;
    }
    eng::ObjectRef ref(target);
    eng::UiEvents ui(engine_);
    eng::GameObject* taker = ui.clickAt(*target);
    // The click may land on a child of the target, such as a label on a button, so the search
    // climbs from the taker through its parents. With no taker the loop is skipped and the reason
    // names no blocker.
    for (eng::GameObject* p = taker; p; p = p->parent())
        if (p == ref.get()) return true;
    why = "did not take the click" + (taker ? " (blocked by " + taker->name() + ")" : std::string());
    return false;
}

bool Session::pressStart(std::ostream& err) {
    std::string why;
    if (press(kStartButton, why)) return true;
    err << kAppName << ": the start button " << kStartButton << " " << why << '\n';
    return false;
}

int64_t Session::run(int64_t n, float dt, const FrameHook& after) { return runFrames(engine_, n, dt, after); }

bool Session::saved(std::ostream& err) {
    // Without a store there is nothing to lose, so this counts as success.
    if (!eng::hasStore(engine_)) return true;
    eng::Store& s = eng::storeOf(engine_);
    s.commit();
    if (s.commitError().empty()) return true;
    err << kAppName << ": the game is not saved: " << s.path() << " cannot be written (" << s.commitError() << ")\n";
    return false;
}

std::string Session::saveNote() {
    return eng::hasStore(engine_) ? scene::saveRecoveryNote(eng::storeOf(engine_).recovery()) : std::string();
}

}  // namespace app
