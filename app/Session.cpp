#include "app/Session.h"

#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/net/CurlWeb.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"
#include "scene/GameScene.h"

namespace app {

namespace {

// Where the settings write and read save codes, beside the save.
constexpr const char* kCodeFile = "save-code.txt";

}  // namespace

TempSave::~TempSave() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool TempSave::create(std::string& err) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] ? tmp : "/tmp";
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
    return true;
}

int64_t runFrames(eng::Engine& e, int64_t n, float dt, const FrameHook& after) {
    int64_t done = 0;
    while (done < n && !e.quitting()) {
        e.runFrame(dt);
        ++done;
        if (after) after(done);
    }
    return done;
}

bool Session::open(const SessionOptions& opt, std::ostream& err) {
    std::string path;
    if (opt.savePath) {
        path = *opt.savePath;
    } else if (opt.playerSave) {
        path = eng::Store::defaultPath(kAppName);
    } else {
        std::string why;
        if (!temp_.create(why)) {
            err << kAppName << ": " << why << '\n';
            return false;
        }
        path = temp_.path();
    }

    // The store's own lines say why a file cannot be used; on success they
    // are its business, not the run's log.
    eng::Log& log = engine_.log();
    log.take();
    std::unique_ptr<eng::Store> store = eng::Store::open(path, log);
    std::vector<eng::Log::Line> lines = log.take();
    if (!store) {
        // Each of the store's lines names the file already; one that does not
        // gets the name in front.
        bool told = false;
        for (const eng::Log::Line& l : lines) {
            if (!l.error) continue;
            std::string_view text = l.text;
            if (text.rfind("store: ", 0) == 0) text.remove_prefix(7);
            err << kAppName << ": ";
            if (text.find(path) == std::string_view::npos) err << "cannot use the save file " << path << ": ";
            err << text << '\n';
            told = true;
        }
        if (!told) err << kAppName << ": cannot use the save file " << path << '\n';
        return false;
    }
    engine_.setStore(std::move(store));
    if (std::string note = saveNote(); !note.empty()) err << kAppName << ": " << note << '\n';

    if (opt.seed) engine_.random().seed(*opt.seed);
    if (opt.clock) engine_.clock().set(*opt.clock);
    if (opt.net) {
        auto fixed = std::make_unique<net::FixedWeb>(engine_, *opt.net);
        fixedWeb_ = fixed.get();
        web_ = std::move(fixed);
    } else {
        web_ = std::make_unique<net::CurlWeb>(engine_);
    }
    if (opt.probeUrl) web_->probe.url = *opt.probeUrl;
    SheZhiHost host;
    host.clipboard = opt.clipboard;
    host.codeFile = (std::filesystem::path(path).parent_path() / kCodeFile).string();
    scene::registerGameScene(engine_, std::move(host));
    return true;
}

bool Session::loadGame(std::ostream& err) {
    if (!engine_.hasScene(scene::kGameScene) || !engine_.loadSceneNow(scene::kGameScene)) {
        err << kAppName << ": the game scene " << scene::kGameScene << " is not in this build yet\n";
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

std::string Session::saveNote() {
    return engine_.hasStore() ? scene::saveRecoveryNote(engine_.store().recovery()) : std::string();
}

}  // namespace app
