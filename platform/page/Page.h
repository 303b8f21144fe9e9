// The browser page: the canvas the game is drawn on, touches and the mouse on
// it, the frame loop on the browser's animation frames, the page's life
// (hidden, shown, left), the clipboard, and downloads and uploads. The counterpart of the desktop
// Window, built only for the browser.
//
// Touches and the mouse become UiEvents pointer events in canvas units (and
// fill engine.input()) as they come, so that what a press does runs within
// the player's gesture (browsers allow downloads, file choosers and clipboard
// reads only there). Each animation frame the game's step runs with the
// frame time (clamped), then the frame is
// drawn at the canvas's real pixel size (CSS size times the device pixel
// ratio, scaled down to at most `maxPixels`) and put on the canvas. A hidden
// tab pauses the app (engine.pauseApp) and stops the loop until it shows.
//
// The save folder lives in IndexedDB (emscripten's IDBFS, mounted by
// web/page-pre.js before the game starts): what the store committed reaches
// it once a second while playing and at once when the page is hidden or left.
//
// Depends on: emscripten, Engine, Ui, Render. Offers: Page for the app.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Render.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UserFiles.h"

namespace eng {

struct PageOptions {
    std::string canvas = "#canvas";  // CSS selector of the canvas element
    // Most pixels drawn a frame: 1080 x 1920, a phone's full-HD screen. A
    // denser screen is drawn at that and scaled up by the browser.
    int maxPixels = 1080 * 1920;
    float maxFrameTime = 0.1f;  // longest frame handed to the game, seconds
    std::string fontPath;       // the font the page ships
    double persistSeconds = 1;  // how often the save folder is written to IndexedDB
};

class Page {
public:
    explicit Page(PageOptions options = {});
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    Renderer& renderer();
    Clipboard& clipboard();
    UserFiles& files();  // downloads and uploads

    // Starts the frame loop on the browser's animation frames and never
    // returns (the page keeps running after main); the engine, the UI events
    // and everything the step uses must live as long as the page. step(dt)
    // runs one game frame. When the engine quits, the loop ends and
    // `finished` runs once.
    [[noreturn]] void run(Engine& engine, UiEvents& ui, std::function<void(float dt)> step,
                          std::function<void()> finished);

    // Writes the save folder to IndexedDB now (it is written by itself too).
    static void persist();

    struct Impl;  // the page's state, reached by the browser's callbacks

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
