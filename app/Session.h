// One run of the game, whatever drives it: the engine, its save, its seed,
// its clock and the game scene, set up once in one order, and the one loop
// that runs counted frames. The window, the headless run, the screenshot and
// the scenario driver are front ends of a Session (app/FrontEnds.h); a new
// command-line option becomes a SessionOptions field applied in open().
//
// Depends on: Engine, Store, Ui, the game scene. Offers: Session, TempSave,
// runFrames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/App.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/UserFiles.h"
#include "platform/net/Web.h"

namespace app {

inline constexpr const char* kStartButton = "KaiShiBUT";

// A fresh save in a new folder under $TMPDIR (or /tmp); the folder goes, with
// everything the store put beside the file, when this object does, and also
// when the process is stopped by SIGINT, SIGTERM, SIGHUP or SIGQUIT.
class TempSave {
public:
    TempSave() = default;
    ~TempSave();
    TempSave(const TempSave&) = delete;
    TempSave& operator=(const TempSave&) = delete;
    // False with the reason in `err` when no folder can be made.
    bool create(std::string& err);
    const std::string& path() const { return path_; }

private:
    std::string dir_, path_;
};

struct SessionOptions {
    // The save file. Unset: the player's own save when `playerSave`, else a
    // fresh temporary one that goes with the session.
    std::optional<std::string> savePath;
    bool playerSave = false;
    std::optional<uint32_t> seed;
    // Where the device clock starts; it then moves only with the frames run.
    // Unset: the real clock.
    std::optional<double> clock;
    // The clipboard the settings may use; it must outlive the session. Null:
    // none (every run without a window).
    eng::Clipboard* clipboard = nullptr;
    // Downloads and uploads for the save code (a page); it must outlive the
    // session. Null: save-code.txt beside the save instead.
    eng::UserFiles* files = nullptr;
    // Where the log's warnings and errors also go, besides the error stream.
    std::optional<std::string> logFile;
    // How every web request ends, with nothing sent. Unset: the real network.
    std::optional<net::Outcome> net;
    // The page that tells whether the network works (default: ProbeSettings).
    std::optional<std::string> probeUrl;
    // How the simulated advertising network ends its showings.
    ads::SimulatedAds::Mode adsMode = ads::SimulatedAds::Mode::Auto;
    // The publisher's advertising settings from the player's config folder
    // and environment; otherwise the built-in development settings.
    bool playerAdSettings = false;
    // The player's sound device and volume (kept outside the save). Otherwise
    // the output `audioOutput` makes (none: one that opens nothing) and a
    // volume kept in memory.
    bool playerAudio = false;
    std::function<std::unique_ptr<eng::AudioOutput>()> audioOutput;
};

// Called after each frame with the number of frames run so far.
using FrameHook = std::function<void(int64_t framesDone)>;

// Runs up to `n` frames of `dt`, fewer once the engine is quitting; returns
// the frames run. The installed sound starts each frame's effects after it.
int64_t runFrames(eng::Engine& e, int64_t n, float dt, const FrameHook& after = {});

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sends the log's warnings and errors to `err` (which must outlive the
    // session), opens the save and hands it to the engine, seeds the random
    // generator, sets the clock and registers the game scene with what its
    // settings may use (the clipboard, and save-code.txt beside the save). A
    // save the store had to mend is told on `err` and the run goes on; false
    // with a message on `err` when the save cannot be used at all (another
    // game holds it, say).
    bool open(const SessionOptions& opt, std::ostream& err);

    eng::Engine& engine() { return engine_; }
    // The web service that decides every outcome itself, when the session
    // has one instead of the real network.
    net::FixedWeb* fixedWeb() { return fixedWeb_; }
    // Our advertising network, drawn over the game as advert cards.
    ads::SimulatedAds* ads() { return ads_.get(); }
    // The sound effects (installed as eng::Audio::current()).
    eng::Audio* audio() { return audio_.get(); }

    // Loads the game scene now; false with a message when this build has none.
    bool loadGame(std::ostream& err);
    // Loads the scene `name` now (the game's when empty); false with a message when there is none.
    bool loadScene(const std::string& name, std::ostream& err);
    // Presses the start button as a player would; false with a message when no
    // shown start button took the click.
    bool pressStart(std::ostream& err);
    // A click at the centre of the shown element `name`, as a player's; false
    // with the reason when it is not shown or something on top took it.
    bool press(const std::string& name, std::string& why);

    // runFrames on this session's engine.
    int64_t run(int64_t n, float dt = kFrameTime, const FrameHook& after = {});

    // What the player is told about a save the store had to mend; empty when
    // it opened cleanly.
    std::string saveNote();

    // Commits what is pending; false with a message on `err` when the last
    // commit failed, so the game is not saved (the front end exits non-zero).
    bool saved(std::ostream& err);

private:
    TempSave temp_;  // declared first: the store is closed before its folder goes
    eng::Engine engine_;
    std::unique_ptr<net::Web> web_;  // goes before the engine it posts to
    net::FixedWeb* fixedWeb_ = nullptr;
    std::unique_ptr<ads::SimulatedAds> ads_;  // goes before the engine too
    std::unique_ptr<eng::Audio> audio_;       // and so does the sound
};

}  // namespace app
