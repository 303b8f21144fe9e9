// The runs without a window: the headless run (the game played from its start
// button for a while, as fast as the machine allows, then a summary) and the
// screenshot run (the game scene after some seconds, written as a PNG).
// Also the save setup every mode shares.
//
// Depends on: Engine, Store, Ui, Render, the game scene. Offers: the modes Cli
// dispatches to.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/net/Web.h"

namespace eng {
class Engine;
}

namespace app {

inline constexpr const char* kStartButton = "KaiShiBUT";
inline constexpr float kFrameTime = 1.0f / 60.0f;

// Opens the save at `path` and hands it to the engine. Says so on `err` and
// returns false when the file cannot be used at all; a damaged save that was
// moved aside is reported on `err` and the run goes on.
bool attachStore(eng::Engine& engine, const std::string& path, std::ostream& err);

// A fresh save in a new folder under $TMPDIR (or /tmp); the folder goes, with
// everything the store put beside the file, when this object does.
class TempSave {
public:
    TempSave() = default;
    ~TempSave();
    TempSave(const TempSave&) = delete;
    TempSave& operator=(const TempSave&) = delete;
    bool create(std::string& err);
    const std::string& path() const { return path_; }
    // `given` when not empty, else a fresh temporary save (empty, with a
    // message on `err`, when none can be made).
    std::string pathOr(const std::string& given, std::ostream& err);

private:
    std::string dir_, path_;
};

// Frames of kFrameTime that cover `seconds` (1 s is 60 frames).
int64_t framesFor(double seconds);

struct HeadlessOptions {
    double seconds = 600;
    std::string savePath;
    std::optional<uint32_t> seed;
    bool progress = false;  // draw a progress bar on `err`
    net::Outcome net = net::Outcome::Success;  // how every web request ends; nothing is sent
};

// Returns the exit status.
int runHeadless(const HeadlessOptions& opt, std::ostream& out, std::ostream& err);

struct ScreenshotOptions {
    std::string path;
    double seconds = 0;
    int width = 540, height = 960;
    std::string savePath;
    std::string fontPath;
    std::optional<uint32_t> seed;
};

int runScreenshot(const ScreenshotOptions& opt, std::ostream& out, std::ostream& err);

}  // namespace app
