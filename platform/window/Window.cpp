/*
 * Runs the game in an SDL window on the calling thread. Window forwards to Impl, which holds the
 * SDL handles, the software renderer and the pause state; open() must succeed before the other
 * steps, as they use its window and renderer. Each turn of run() drains SDL's events into the
 * engine's input and the UI, calls the caller's step with the elapsed time, then draws into a
 * memory image and shows it through a texture. Input is measured in window units but drawing in
 * renderer output pixels, and the two can differ on a high-density screen.
 */
#include "platform/window/Window.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace eng {

namespace {

constexpr int kMousePointer = 0;  // UiEvents pointer id of the mouse; touches count from 1

// Gives the index into InputState's mouse arrays. Other buttons, such as the side ones, give -1,
// which must be checked before indexing.
int mouseIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Starts SDL video. Without a screen SDL quietly falls back to a driver that
// draws nowhere; that counts as no display unless it was asked for by name.
bool envSet(const char* name) {
    // A variable that is set but empty counts as unset.
    const char* v = std::getenv(name);
    return v && v[0];
}

// Standard error sent nowhere while it lives: the display libraries SDL
// probes print their own complaints there (a display variable with no
// server behind it), before and besides the reason we give.
class QuietStderr {
public:
    // Works on the process's descriptor, so whatever other threads write to standard error
    // meanwhile is lost too. If /dev/null cannot be opened, nothing is redirected and saved_ stays
    // -1.
    QuietStderr() {
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        // Redirects only when the copy succeeded, since without it the destructor would have
        // nothing to restore.
        if (saved_ >= 0) ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same descriptor twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// On true the caller holds one SDL video reference and must give it back with SDL_QuitSubSystem;
// on false none is held and `why` is filled.
bool startVideo(std::string& why) {
    // Without any display variable SDL would only probe (and print its own
    // complaints) before falling back to a driver that draws nowhere.
    if (!envSet("SDL_VIDEODRIVER") && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    int started = 0;
    {
        // The inner scope ends right after the probe, so standard error works again before
        // anything else runs.
        QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return false;
    }
    const char* cur = SDL_GetCurrentVideoDriver();
    const std::string driver = cur ? cur : "";
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // The hint may be a comma-separated list, hence the substring search: "x11,dummy" with the
    // driver "dummy" counts as asked for, while an unset hint does not.
    const bool chosen = asked && asked[0] && SDL_strcasestr(asked, driver.c_str()) != nullptr;
    if ((driver == "offscreen" || driver == "dummy") && !chosen) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "no display: SDL found no screen (only its " + driver + " driver)";
        return false;
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "no display: the video driver reports no screens";
        return false;
    }
    return true;
}



// The clipboard through SDL, which needs its video part up (an open window).
class SdlClipboard final : public Clipboard {
public:
    bool setText(const std::string& text, std::string& err) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            err = "no window is open";
            return false;
        }
        if (SDL_SetClipboardText(text.c_str()) != 0) {
            err = SDL_GetError();
            return false;
        }
        return true;
    }
    // Calls `done` exactly once, before returning, on failure as well as on success.
    void getText(ReadDone done) override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            done(false, "", "no window is open");
            return;
        }
        char* t = SDL_GetClipboardText();
        if (!t) {
            done(false, "", SDL_GetError());
            return;
        }
        // Copied first so that SDL's buffer is already freed when `done` runs.
        const std::string text = t;
        SDL_free(t);
        done(true, text, "");
    }
};

}  // namespace

struct Window::Impl {
    SdlClipboard clipboard;
    WindowOptions opt;
    Renderer renderer;
    std::string error;
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    int texW = 0, texH = 0;
    // True while this object holds its one reference to SDL video; the destructor releases it only
    // then.
    bool sdlUp = false;
    bool closeRequested = false;
    bool paused = false;
    // Kept apart from `paused`: losing the focus is reported through onAway but does not stop the
    // engine.
    bool unfocused = false;
    bool textInputOn = false;
    TouchFeed touches;

    explicit Impl(WindowOptions o) : opt(std::move(o)), renderer(opt.fontPath) {}

    // The order matters: the texture belongs to the renderer and the renderer to the window, and
    // all three need video still running.
    ~Impl() {
        if (tex) SDL_DestroyTexture(tex);
        if (ren) SDL_DestroyRenderer(ren);
        if (win) SDL_DestroyWindow(win);
        if (sdlUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open() {
        if (win) return true;
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // touches arrive as touches only
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // If creating the window fails, video stays up and a later try skips this, so the single
        // release in the destructor still balances.
        if (!sdlUp) {
            if (!startVideo(error)) return false;
            sdlUp = true;
        }
        win = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, opt.width), std::max(1, opt.height),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!win) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        // Falls back to SDL's software renderer when the first choice cannot be created.
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
        if (!ren) {
            error = std::string("cannot present to the window: ") + SDL_GetError();
            return false;
        }
        SDL_StopTextInput();  // only while a text field has the focus
        return true;
    }

    // Worked out afresh on each call because the window can be resized. It uses the window size,
    // the units mouse events come in: 540 x 960 gives scale 0.5 and no letterbox, 1000 x 960 keeps
    // 0.5 with 230 on the left.
    CanvasFit fit() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(win, &w, &h);
        return CanvasFit::forWindow(w, h);
    }

    // Repeated reports of the same state are dropped, so the engine hears only real changes.
    void setPaused(Engine& engine, bool p) {
        if (paused == p) return;
        paused = p;
        engine.pauseApp(p);
        tellAway();
    }
    // Reports the combined state, not a change: losing the focus and then being minimized calls
    // onAway(true) twice, so the listener must accept repeats.
    void tellAway() {
        if (opt.onAway) opt.onAway(paused || unfocused);
    }

    void touch(Engine& engine, UiEvents& ui, const SDL_TouchFingerEvent& e, TouchPoint::Phase phase) {
        int w = 0, h = 0;
        SDL_GetWindowSize(win, &w, &h);
        // SDL gives finger positions as fractions of the window: 0.25 across a window 800 wide is
        // 200.
        const Vec2 pos{e.x * static_cast<float>(w), e.y * static_cast<float>(h)};
        touches.touch(engine, ui, static_cast<int64_t>(e.fingerId), phase, pos, fit());
    }

    // Settling must come before polling; done afterwards, it would remove touches that ended in
    // this poll before step() could see them.
    void pump(Engine& engine, UiEvents& ui) {
        // Touches that ended last frame are gone; the rest hold still until they move.
        TouchFeed::settle(engine.input());

        InputState& in = engine.input();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                case SDL_APP_TERMINATING: closeRequested = true; break;
                case SDL_APP_WILLENTERBACKGROUND: setPaused(engine, true); break;
                case SDL_APP_DIDENTERFOREGROUND: setPaused(engine, false); break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) setPaused(engine, true);
                    else if (e.window.event == SDL_WINDOWEVENT_RESTORED) setPaused(engine, false);
                    else if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested = true;
                    else if (e.window.event == SDL_WINDOWEVENT_LEAVE) ui.pointerLeave();
                    else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) unfocused = true, tellAway();
                    else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) unfocused = false, tellAway();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the touch itself is handled
                    const int b = mouseIndex(e.button.button);
                    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    const Vec2 pos{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                    in.mousePosition = pos;
                    // The position is kept even for an unmapped button, but -1 must not reach the
                    // arrays below.
                    if (b < 0) break;
                    // State and per-frame flags are separate, so a quick click polled in one go
                    // leaves mouseDown false yet both flags true.
                    in.mouseDown[b] = down;
                    (down ? in.mousePressedThisFrame : in.mouseReleasedThisFrame)[b] = true;
                    // Only the left button reaches the UI, converted to canvas units; `in` keeps
                    // window units with y down.
                    if (b == 0) {
                        const Vec2 c = fit().toCanvas(pos);
                        if (down) ui.pointerDown(kMousePointer, c);
                        else ui.pointerUp(kMousePointer, c);
                    }
                    break;
                }
                case SDL_MOUSEMOTION: {
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    const Vec2 pos{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                    in.mousePosition = pos;
                    // With the left button held this is a drag, otherwise a hover.
                    if (in.mouseDown[0]) ui.pointerMove(kMousePointer, fit().toCanvas(pos));
                    else ui.pointerHover(fit().toCanvas(pos));
                    break;
                }
                case SDL_FINGERDOWN: touch(engine, ui, e.tfinger, TouchPoint::Phase::Began); break;
                case SDL_FINGERMOTION: touch(engine, ui, e.tfinger, TouchPoint::Phase::Moved); break;
                case SDL_FINGERUP: touch(engine, ui, e.tfinger, TouchPoint::Phase::Ended); break;
                case SDL_TEXTINPUT: ui.textInput(e.text.text); break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_BACKSPACE) ui.backspace();
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    // The texture's contents may be lost here; a null `tex` makes present() build
                    // a new one.
                    if (tex) SDL_DestroyTexture(tex);
                    tex = nullptr;
                    break;
                default: break;
            }
        }
        // The on-screen keyboard (where there is one) only while a field has the focus.
        const bool wantText = ui.focusedField() != nullptr;
        // Checked after the events, so a click that focuses a field turns text input on in the
        // same frame. SDL is called only on a change; false matches the stop in open().
        if (wantText != textInputOn) {
            textInputOn = wantText;
            if (wantText) SDL_StartTextInput();
            else SDL_StopTextInput();
        }
    }

    void present(Engine& engine) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(ren, &w, &h) != 0 || w <= 0 || h <= 0) return;
        // The texture must match the image's size exactly. If it cannot be created, this frame is
        // skipped and the next one tries again.
        if (!tex || w != texW || h != texH) {
            if (tex) SDL_DestroyTexture(tex);
            // ABGR8888 is the packed form of Image32's 0xAABBGGRR pixels.
            tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            texW = w;
            texH = h;
            if (!tex) return;
        }
        renderer.render(engine, w, h);
        const Image32& img = renderer.image();
        // The last argument is the length of a row in bytes: 4 per pixel, so 4320 for a width of
        // 1080.
        SDL_UpdateTexture(tex, nullptr, img.pixels.data(), img.width * 4);
        SDL_RenderClear(ren);
        SDL_RenderCopy(ren, tex, nullptr, nullptr);
        SDL_RenderPresent(ren);
    }
};

bool Window::displayAvailable(std::string* why) {
    std::string reason;
    if (!startVideo(reason)) {
        if (why) *why = reason;
        return false;
    }
    // SDL counts its video users, so this check does not shut down a window that is already open.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

Window::Window(WindowOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Window::~Window() = default;

bool Window::open(std::string* err) {
    const bool ok = impl_->open();
    if (!ok && err) *err = impl_->error;
    return ok;
}

bool Window::isOpen() const { return impl_->win != nullptr; }
const std::string& Window::error() const { return impl_->error; }
Renderer& Window::renderer() { return impl_->renderer; }
Clipboard& Window::clipboard() { return impl_->clipboard; }
// Only sets a flag: called from step(), the current frame is still presented before run() ends.
// The window itself stays until Window is destroyed.
void Window::close() { impl_->closeRequested = true; }

// Returns 1 without quitting the engine when the window cannot open, otherwise 0 once the loop
// ends. A missing font is only logged.
int Window::run(Engine& engine, UiEvents& ui, const std::function<void(float dt)>& step) {
    Impl& m = *impl_;
    if (!m.open()) return 1;
    if (!m.renderer.ok()) engine.log().error("drawing without text: " + m.renderer.error());
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Seconds per frame, about 0.0167 for 60; with no cap it is 0 and the delay below is never
    // taken.
    const double budget = m.opt.maxFps > 0 ? 1.0 / m.opt.maxFps : 0.0;
    const float maxDt = m.opt.maxFrameTime > 0 ? m.opt.maxFrameTime : 0.1f;
    Uint64 last = SDL_GetPerformanceCounter();
    m.closeRequested = false;
    while (!m.closeRequested && !engine.quitting()) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        m.pump(engine, ui);
        if (m.closeRequested) break;
        if (m.paused) {
            // The null pointer leaves the event in the queue for the next pump(). The timeout
            // keeps a paused game from spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();  // the time away is not game time
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // A long stall is cut short: 3 s with a limit of 0.1 reaches step() as 0.1 and the rest is
        // dropped.
        const float dt = std::clamp(static_cast<float>(static_cast<double>(now - last) / freq), 0.0f, maxDt);
        last = now;
        if (step) step(dt);
        if (engine.quitting()) break;
        m.present(engine);
        // Frame cap, on top of vsync (which may be missing or faster than 60 Hz).
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
        // Fractions of a millisecond are cut off: 10 ms spent of 16.67 waits 6, so a frame may end
        // slightly early.
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    // Closing the window also quits the engine, unless the game has already done so.
    if (!engine.quitting()) engine.quit();
    return 0;
}

}  // namespace eng
