// The window's front end: the game played by a person in an SDL2 window, on
// the player's own save, with the real network and the player's advertising
// settings.
#include <ostream>

#include "app/FrontEnds.h"
#include "app/LogOutput.h"
#include "app/Session.h"
#include "platform/ui/Ui.h"
#include "platform/window/Window.h"

namespace app {

int runWindow(const CliOptions& opt, std::istream&, std::ostream&, std::ostream& err) {
    std::string why;
    if (!eng::Window::displayAvailable(&why)) {
        err << kAppName << ": " << why << "; try --headless or --screenshot PATH\n";
        return kExitNoWindow;
    }
    eng::WindowOptions wo;
    wo.title = kAppName;
    if (opt.fontPath) wo.fontPath = *opt.fontPath;
    wo.onAway = [](bool away) {
        if (eng::Audio* a = eng::Audio::current()) a->setAway(away);
    };
    // Made before the session, so the clipboard it lends outlives the game.
    eng::Window window(wo);
    SessionOptions so = sessionOptions(opt);
    so.playerSave = true;
    so.clipboard = &window.clipboard();
    // Nobody watches standard error behind a window: its warnings stay in a file too.
    so.logFile = defaultLogFile(kAppName);
    so.probeUrl = opt.probeUrl;  // the only mode that goes online
    // The player ends each advert on its card; the publisher's settings are the player's
    // unless a developer asks for the built-in ones.
    so.adsMode = ads::SimulatedAds::Mode::Manual;
    so.playerAdSettings = !opt.devAds;
    so.playerAudio = true;
    Session session;
    if (!session.open(so, err) || !session.loadScene(opt.scene.value_or(""), err)) return kExitError;
    eng::Engine& e = session.engine();

    if (!window.renderer().ok()) {
        if (opt.fontPath) {
            err << kAppName << ": " << window.renderer().error() << '\n';  // it names the font
            return kExitError;
        }
        err << kAppName << ": drawing without text: " << window.renderer().error() << '\n';
    }
    if (!window.open(&why)) {
        err << kAppName << ": " << why << "; try --headless or --screenshot PATH\n";
        return kExitNoWindow;
    }
    // The window keeps real time itself: one frame each time round its loop.
    eng::UiEvents ui(e);
    int status = window.run(e, ui, [&session](float dt) { session.run(1, dt); });
    e.quit();
    if (!session.saved(err) && status == kExitOk) return kExitError;
    return status;
}

}  // namespace app
