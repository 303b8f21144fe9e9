#include "platform/page/Page.h"


#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <unordered_map>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/store/StorePart.h"
#include "platform/ui/UserFiles.h"

// The page's side, in JavaScript; EM_JS functions live at global scope.
// clang-format off
EM_JS_DEPS(idlePage, "$UTF8ToString,$stringToNewUTF8");
EM_JS(void, pagePresent, (const char* selector, const void* pixels, int w, int h), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    if (!canvas._ctx) canvas._ctx = canvas.getContext('2d', {alpha: false});
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4);
    canvas._ctx.putImageData(new ImageData(bytes, w, h), 0, 0);
});

// The save folder to IndexedDB; a request while one runs is done after it.
EM_JS(void, pagePersist, (), {
    const m = Module;
    if (!m.idleSaveFolder) return;
    if (m.idlePersisting) { m.idlePersistAgain = true; return; }
    m.idlePersisting = true;
    FS.syncfs(false, (err) => {
        m.idlePersisting = false;
        if (err) console.error('idleshooter: the save could not be written to the browser storage: ' + err);
        if (m.idlePersistAgain) { m.idlePersistAgain = false; _idlePagePersistAgain(); }
    });
});

// Hidden, shown and left: the C++ side hears of each through idlePageVisibility.
EM_JS(void, pageWatchLife, (), {
    const tell = (hidden) => _idlePageVisibility(hidden ? 1 : 0);
    document.addEventListener('visibilitychange', () => tell(document.visibilityState === 'hidden'));
    window.addEventListener('pagehide', () => tell(true));
    window.addEventListener('pageshow', () => tell(document.visibilityState === 'hidden'));
});

EM_JS(void, pageClipboardWrite, (const char* text), {
    const t = UTF8ToString(text);
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
        console.error('idleshooter: this browser gives no clipboard');
        return;
    }
    navigator.clipboard.writeText(t).catch((e) => console.error('idleshooter: cannot copy to the clipboard: ' + e));
});

// The page-side frame timer: the game's step and the drawing of each frame, in
// milliseconds, the last 1200 frames kept in Module.idleFrameTimes.
EM_JS(void, pageRecordFrame, (double stepMs, double drawMs), {
    const t = Module.idleFrameTimes || (Module.idleFrameTimes = []);
    t.push([stepMs, drawMs]);
    if (t.length > 1200) t.splice(0, t.length - 1200);
});

EM_JS(int, pageHasClipboard, (), { return navigator.clipboard && navigator.clipboard.writeText ? 1 : 0; });

// The answer of a read or an upload goes back through idlePageText(id, ok, text).
EM_JS(void, pageClipboardRead, (int id), {
    const back = (ok, t) => _idlePageText(id, ok, stringToNewUTF8(t));  // freed there
    if (!navigator.clipboard || !navigator.clipboard.readText) { back(0, 'this browser gives no clipboard to read'); return; }
    navigator.clipboard.readText().then((t) => back(1, t), (e) => back(0, String(e)));
});

EM_JS(int, pageDownload, (const char* name, const char* text), {
    try {
        const blob = new Blob([UTF8ToString(text)], {type: 'text/plain'});
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = UTF8ToString(name);
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 60000);
        return 1;
    } catch (e) {
        console.error('idleshooter: cannot offer the file: ' + e);
        return 0;
    }
});

EM_JS(void, pageUpload, (int id, double maxBytes), {
    const back = (ok, t) => _idlePageText(id, ok, stringToNewUTF8(t));  // freed there
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.txt,text/plain';
    input.style.display = 'none';
    input.addEventListener('change', () => {
        const f = input.files && input.files[0];
        input.remove();
        if (!f) return;
        if (f.size > maxBytes) { back(0, 'the file is larger than ' + maxBytes + ' bytes'); return; }
        f.text().then((t) => back(1, t), (e) => back(0, String(e)));
    });
    document.body.appendChild(input);
    input.click();
});
// clang-format on

namespace eng {

namespace {

constexpr int kMousePointer = 0;  // UiEvents pointer id of the mouse; touches count from 1


struct PagePointer {
    enum Kind { Down, Move, Up, Leave } kind;
    bool mouse;      // else a finger
    int64_t finger;  // the browser's identifier of the finger
    Vec2 pos;        // CSS pixels from the canvas's top left
};

// Reads and uploads that have not answered yet, by the id the page answers with.
struct PendingTexts {
    Engine* engine = nullptr;
    int next = 1;
    std::unordered_map<int, std::function<void(bool, const std::string&, const std::string&)>> waiting;

    int add(std::function<void(bool, const std::string&, const std::string&)> done) {
        const int id = next++;
        waiting[id] = std::move(done);
        return id;
    }
    // Delivered at the start of a frame, as every outside event is.
    void answer(int id, bool ok, std::string text) {
        auto it = waiting.find(id);
        if (it == waiting.end() || !engine) return;
        auto done = std::move(it->second);
        waiting.erase(it);
        engine->post([done = std::move(done), ok, text = std::move(text)] {
            if (ok) done(true, text, "");
            else done(false, "", text);
        });
    }
};
PendingTexts g_texts;

// The browser's clipboard: writes and reads are asynchronous; a failed write
// is told in the console.
class PageClipboard final : public Clipboard {
public:
    bool setText(const std::string& text, std::string& err) override {
        if (!pageHasClipboard()) {
            err = "this browser gives no clipboard";
            return false;
        }
        pageClipboardWrite(text.c_str());
        return true;
    }
    void getText(ReadDone done) override { pageClipboardRead(g_texts.add(std::move(done))); }
};

// Downloads and uploads of the page.
class PageFiles final : public UserFiles {
public:
    bool save(const std::string& name, const std::string& text, std::string& err) override {
        if (pageDownload(name.c_str(), text.c_str())) return true;
        err = "the browser did not take the download";
        return false;
    }
    void open(size_t maxBytes, OpenDone done) override { pageUpload(g_texts.add(std::move(done)), double(maxBytes)); }
};

}  // namespace

struct Page::Impl {
    PageOptions opt;
    Renderer renderer;
    PageClipboard clipboard;
    PageFiles files;
    Engine* engine = nullptr;
    UiEvents* ui = nullptr;
    std::function<void(float)> step;
    std::function<void()> finished;
    TouchFeed touches;
    double last = 0;
    double lastPersist = 0;
    bool hidden = false;
    bool ended = false;
    int cssW = 1, cssH = 1;

    explicit Impl(PageOptions o) : opt(std::move(o)), renderer(opt.fontPath) { renderer.setThreads(1); }

    CanvasFit fit() const { return CanvasFit::forWindow(cssW, cssH); }

    // One pointer event, handed on as it comes, so that what a press does
    // (a download, a clipboard read, a file chooser) runs within the player's
    // gesture, as browsers ask.
    void pointer(const PagePointer& q) {
        if (!engine || !ui || ended) return;
        InputState& in = engine->input();
        const Vec2 c = fit().toCanvas(q.pos);
        if (q.mouse) {
            in.mousePosition = q.pos;
            if (q.kind == PagePointer::Move) {
                if (in.mouseDown[0]) ui->pointerMove(kMousePointer, c);
                else ui->pointerHover(c);
                return;
            }
            if (q.kind == PagePointer::Leave) {
                ui->pointerLeave();
                return;
            }
            const bool down = q.kind == PagePointer::Down;
            in.mouseDown[0] = down;
            (down ? in.mousePressedThisFrame : in.mouseReleasedThisFrame)[0] = true;
            if (down) ui->pointerDown(kMousePointer, c);
            else ui->pointerUp(kMousePointer, c);
            return;
        }
        const TouchPoint::Phase phase = q.kind == PagePointer::Down ? TouchPoint::Phase::Began
                                        : q.kind == PagePointer::Move ? TouchPoint::Phase::Moved
                                                                        : TouchPoint::Phase::Ended;
        touches.touch(*engine, *ui, q.finger, phase, q.pos, fit());
    }

    // The canvas's backing store at its real pixel size, within maxPixels.
    void size(int& w, int& h) {
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(opt.canvas.c_str(), &cw, &ch);
        cssW = std::max(1, int(std::lround(cw)));
        cssH = std::max(1, int(std::lround(ch)));
        double ratio = emscripten_get_device_pixel_ratio();
        if (!(ratio > 0)) ratio = 1;
        double pw = cw * ratio, ph = ch * ratio;
        if (pw * ph > double(opt.maxPixels)) {
            const double s = std::sqrt(double(opt.maxPixels) / (pw * ph));
            pw *= s;
            ph *= s;
        }
        w = std::clamp(int(std::lround(pw)), 1, 8192);
        h = std::clamp(int(std::lround(ph)), 1, 8192);
        int curW = 0, curH = 0;
        emscripten_get_canvas_element_size(opt.canvas.c_str(), &curW, &curH);
        if (curW != w || curH != h) emscripten_set_canvas_element_size(opt.canvas.c_str(), w, h);
    }

    void frame() {
        if (ended) return;
        const double now = emscripten_get_now() / 1000.0;
        if (hidden) {
            last = now;  // the time away is not game time
            return;
        }
        const float dt = std::clamp(float(now - last), 0.0f, opt.maxFrameTime > 0 ? opt.maxFrameTime : 0.1f);
        last = now;
        if (step) step(dt);
        TouchFeed::settle(engine->input());  // after the frame that saw them
        const double stepped = emscripten_get_now();
        if (now - lastPersist >= opt.persistSeconds) {
            lastPersist = now;
            pagePersist();
        }
        if (engine->quitting()) {
            end();
            return;
        }
        int w = 0, h = 0;
        size(w, h);
        renderer.render(*engine, w, h);
        const Image32& img = renderer.image();
        pagePresent(opt.canvas.c_str(), img.pixels.data(), img.width, img.height);
        pageRecordFrame(stepped - now * 1000.0, emscripten_get_now() - stepped);
    }

    void end() {
        if (ended) return;
        ended = true;
        emscripten_cancel_main_loop();
        if (engine && !engine->quitting()) engine->quit();
        pagePersist();
        if (finished) finished();
    }

    void visibility(bool nowHidden) {
        if (hidden == nowHidden) return;
        hidden = nowHidden;
        if (!engine || ended) return;
        if (hidden) {
            // What the store holds now reaches the browser's storage before the tab sleeps.
            engine->pauseApp(true);
            if (eng::hasStore(*engine)) eng::storeOf(*engine).commit();
            pagePersist();
            emscripten_pause_main_loop();
        } else {
            engine->pauseApp(false);
            last = emscripten_get_now() / 1000.0;
            emscripten_resume_main_loop();
        }
    }
};

namespace {

Page::Impl* g_page = nullptr;  // the one page, for the callbacks the browser makes by name

Vec2 touchPos(const EmscriptenTouchPoint& t) { return {float(t.targetX), float(t.targetY)}; }

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto* m = static_cast<Page::Impl*>(data);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        PagePointer::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? PagePointer::Down
                                   : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? PagePointer::Move
                                                                        : PagePointer::Up;
        m->pointer({kind, false, static_cast<int64_t>(t.identifier), touchPos(t)});
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto* m = static_cast<Page::Impl*>(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const PagePointer::Kind kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN    ? PagePointer::Down
                                   : type == EMSCRIPTEN_EVENT_MOUSEUP    ? PagePointer::Up
                                   : type == EMSCRIPTEN_EVENT_MOUSELEAVE ? PagePointer::Leave
                                                                         : PagePointer::Move;
    m->pointer({kind, true, 0, {float(e->targetX), float(e->targetY)}});
    return EM_TRUE;
}

EM_BOOL onKeyPress(int, const EmscriptenKeyboardEvent* e, void* data) {
    auto* m = static_cast<Page::Impl*>(data);
    if (!m->ui || !m->ui->focusedField()) return EM_FALSE;
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    const std::string key = e->key;
    // A printable key is one character; named keys ("Enter", "Shift") are longer words.
    size_t chars = 0;
    for (unsigned char c : key) chars += (c & 0xC0) != 0x80;
    if (chars != 1) return EM_FALSE;
    m->ui->textInput(key);
    return EM_TRUE;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* data) {
    auto* m = static_cast<Page::Impl*>(data);
    if (!m->ui || !m->ui->focusedField()) return EM_FALSE;
    if (std::string(e->key) == "Backspace") {
        m->ui->backspace();
        return EM_TRUE;
    }
    return EM_FALSE;
}

void mainLoop(void* data) { static_cast<Page::Impl*>(data)->frame(); }

}  // namespace

Page::Page(PageOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Page::~Page() = default;

Renderer& Page::renderer() { return impl_->renderer; }
Clipboard& Page::clipboard() { return impl_->clipboard; }
UserFiles& Page::files() { return impl_->files; }

void Page::persist() { pagePersist(); }

void Page::run(Engine& engine, UiEvents& ui, std::function<void(float dt)> step, std::function<void()> finished) {
    Impl& m = *impl_;
    m.engine = &engine;
    m.ui = &ui;
    m.step = std::move(step);
    m.finished = std::move(finished);
    g_page = &m;
    g_texts.engine = &engine;
    if (!m.renderer.ok()) engine.log().error("drawing without text: " + m.renderer.error());
    const char* c = m.opt.canvas.c_str();
    emscripten_set_touchstart_callback(c, &m, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(c, &m, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(c, &m, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(c, &m, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(c, &m, EM_TRUE, onMouse);
    // Moves and releases outside the canvas still end a drag that began on it.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, onMouse);
    emscripten_set_mouseleave_callback(c, &m, EM_TRUE, onMouse);
    emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, onKeyPress);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &m, EM_TRUE, onKeyDown);
    pageWatchLife();
    m.last = m.lastPersist = emscripten_get_now() / 1000.0;
    // 0: the browser's animation frames, which stop by themselves in a hidden tab.
    emscripten_set_main_loop_arg(mainLoop, &m, 0, EM_TRUE);
    __builtin_unreachable();
}

}  // namespace eng

extern "C" {

EMSCRIPTEN_KEEPALIVE void idlePageVisibility(int hidden) {
    if (eng::g_page) eng::g_page->visibility(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void idlePagePersistAgain() { pagePersist(); }

// Takes the text the page made with stringToNewUTF8.
EMSCRIPTEN_KEEPALIVE void idlePageText(int id, int ok, char* text) {
    std::string t = text ? text : "";
    std::free(text);
    eng::g_texts.answer(id, ok != 0, std::move(t));
}

}
