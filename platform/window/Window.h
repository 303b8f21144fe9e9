// The desktop window: an SDL2 window in portrait, its event loop and the
// presentation of frames drawn by the software Renderer.
//
// Each frame: pump events (mouse and touch become UiEvents pointer events in
// canvas units and fill engine.input(); keyboard text goes to the focused
// field), call the game's step with the frame time (clamped), render and
// present, then wait out the rest of the frame (60 Hz cap, vsync where the
// driver has it). Going to the background or minimising pauses the app
// (engine.pauseApp) and stops stepping until it comes back.
//
// Depends on: SDL2, Engine, Ui, Render. Offers: Window for the app.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Render.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Ui.h"

namespace eng {

struct WindowOptions {
    std::string title;              // the application's name
    int width = 540, height = 960;  // window size in screen points
    int maxFps = 60;
    float maxFrameTime = 0.1f;      // longest frame handed to the game, seconds
    std::string fontPath;           // empty: found through fontconfig
    // Told when the window goes away (minimised, in the background or out of
    // focus) and when it is back; the sound goes quiet meanwhile.
    std::function<void(bool away)> onAway;
};

class Window {
public:
    // Whether a video display can be opened; false and the reason otherwise
    // (e.g. no X server), without leaving SDL initialised.
    static bool displayAvailable(std::string* why = nullptr);

    explicit Window(WindowOptions options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window; false and a message if it cannot be.
    bool open(std::string* err = nullptr);
    // Runs frames until the window is closed (then engine.quit() is called)
    // or the engine is quitting. step(dt) runs one game frame, normally
    // engine.runFrame(dt). Opens the window first if needed. Returns 0 on a
    // normal end, 1 if the window could not be opened (see error()).
    int run(Engine& engine, UiEvents& ui, const std::function<void(float dt)>& step);
    // Ends run() after the current frame.
    void close();

    bool isOpen() const;
    const std::string& error() const;
    Renderer& renderer();
    // The system clipboard; usable while the window is open.
    Clipboard& clipboard();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
