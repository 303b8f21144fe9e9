/*
 * Runs a scenario script against the engine. Script::run reads one line at a time and hands it to
 * runLine, which splits it into words, finds the command in a static table and calls its handler
 * through a member pointer. A handler that fails leaves its message in the shared `error` and
 * returns false; a query leaves its answer in `output`, which is printed or, on an expect line,
 * compared with the rest of the line. The held drag, the quit flag, the line number and the
 * renderer live in Impl, so they last from line to line and from one run to the next. The first
 * status other than kExitContinue ends the run.
 */
#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/core/Engine.h"
#include "scene/GameScene.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/Numbers.h"
#include "platform/net/Web.h"
#include "platform/render/Render.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"
#include "JiaoBen/XinXi.h"
#include "JiaoBen/YinXiao.h"
#include "platform/audio/Audio.h"

namespace app {

// ---------------------------------------------------------------- driver

namespace {

// A guard against a typo running for hours: no single command runs more frames.
constexpr int64_t kMaxFrames = 100'000'000;
// A different pointer from the tap's, so that a script can tap while a drag is held; cmdTap does
// not look at `dragging`.
constexpr int kDragPointer = 1;
constexpr int kTapPointer = 0;  // the window's mouse
// What runLine returns when the next line should be read. It must stay different from the real
// exit codes, because run hands back any other status at once.
constexpr int kExitContinue = -1;

// The comparisons an expect may make; the first such unquoted word ends the query.
constexpr std::string_view kCompareOps[] = {"=", "!=", "<", "<=", ">", ">="};
bool isCompareOp(std::string_view w) {
    for (std::string_view op : kCompareOps)
        if (w == op) return true;
    return false;
}

// The numbers a query line reads as: "int 5" and "float 0.5" (a get line) as
// their number, "x y" as two; false when any word is not a number.
bool readNumbers(std::string_view s, std::vector<double>& v) {
    v.clear();
    size_t i = 0;
    bool first = true;
    while (true) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        size_t end = s.find(' ', i);
        if (end == std::string_view::npos) end = s.size();
        std::string_view w = s.substr(i, end - i);
        i = end;
        double d = 0;
        // The type word is skipped only in first place and only with text after it. For "int 5", i
        // is 3 of 5 after the first word, so "int" is passed over and 5 is stored; a bare "int"
        // goes on to parseDouble as an ordinary word.
        if (first && (w == "int" || w == "float") && i < s.size()) {
            first = false;
            continue;
        }
        first = false;
        // `v` may already hold the words before the bad one, so a caller must not use it after
        // false.
        if (!parseDouble(w, d)) return false;
        v.push_back(d);
    }
    // Blank text is not a number, so an expect against an empty value falls back to comparing
    // text.
    return !v.empty();
}

// Compares lists of equal length; the caller checks that first, since want is indexed by got's
// size. "!=" holds as soon as one number differs, while the orderings must hold for each pair: "1
// 5" < "2 6" holds, "1 7" < "2 6" does not.
bool numbersHold(std::string_view op, const std::vector<double>& got, const std::vector<double>& want) {
    if (op == "!=") return got != want;
    for (size_t i = 0; i < got.size(); ++i) {
        const double a = got[i], b = want[i];
        if ((op == "<" && !(a < b)) || (op == "<=" && !(a <= b)) || (op == ">" && !(a > b)) ||
            (op == ">=" && !(a >= b)))
            return false;
    }
    return true;
}

// Script lines are short; longer ones, and NUL bytes, are not a script
// (a binary file, /dev/zero) and are refused as soon as they are read.
constexpr size_t kMaxLine = 4096;

// How one read ended. A last line without a newline still counts as Line; End means that nothing
// at all was left to read.
enum class LineRead { Line, End, TooLong, Nul, Failed };

// std::getline with the refusals above, reading at most kMaxLine + 1
// characters of a line.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    // Characters come straight from the buffer so that the length and NUL checks act on each one
    // as it arrives, without first storing an endless line. A stream with no buffer reads as
    // empty.
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        int c;
        try {
            c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
        } catch (...) {
            // A stream buffer may throw while it refills; that becomes an ordinary result, so run
            // can report it with a line number.
            return LineRead::Failed;
        }
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') return LineRead::Line;
        if (c == '\0') return LineRead::Nul;
        // Tested after the newline and before storing, so a line of exactly 4096 characters passes
        // and the 4097th character is what refuses it.
        if (line.size() == kMaxLine) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

struct Word {
    std::string text;
    size_t end = 0;  // offset just past the word in the line
    // Marks text taken from quotes. A quoted "=" is thus a plain argument and neither ends the
    // query nor serves as the operator.
    bool quoted = false;
};

// Splits a line into words. With `stopAtOp`, stops after the first unquoted
// comparison word so the rest of the line can be taken verbatim.
bool splitWords(std::string_view line, bool stopAtOp, std::vector<Word>& words, std::string& err) {
    size_t i = 0;
    const size_t n = line.size();
    auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < n && space(line[i])) ++i;
        if (i >= n) return true;
        Word w;
        if (line[i] == '"') {
            // The next quote always closes the word: there is no escape, so a word cannot contain
            // a quote. Spaces and tabs between the quotes are kept, and "" gives an empty word.
            size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                err = "a quoted word has no closing quote";
                return false;
            }
            // Refuses "a"b, which would otherwise fall apart into two words with no blank between
            // them.
            if (close + 1 < n && !space(line[close + 1])) {
                err = "a closing quote must end the word";
                return false;
            }
            w.text = std::string(line.substr(i + 1, close - i - 1));
            w.quoted = true;
            i = close + 1;
        } else {
            size_t start = i;
            while (i < n && !space(line[i])) {
                if (line[i] == '"') {
                    err = "a quote may only open a word";
                    return false;
                }
                ++i;
            }
            w.text = std::string(line.substr(start, i - start));
        }
        w.end = i;
        // Decided before the move below, after which w.text can no longer be relied on.
        bool op = !w.quoted && isCompareOp(w.text);
        words.push_back(std::move(w));
        // The comparison word is already in the list, so with `stopAtOp` it is the last word, and
        // its `end` tells runLine where the expected value begins.
        if (stopAtOp && op) return true;
    }
}

// Keeps every answer on one line.
std::string oneLine(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else
            r += c;
    }
    return r;
}

// The walk starts at `obj` itself, so an object counts as its own descendant; qPress relies on
// that when the click lands on the very object named. A null `obj` gives false.
bool isDescendant(const eng::GameObject* obj, const eng::GameObject* ancestor) {
    for (const eng::GameObject* p = obj; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

// The state of one script together with the handlers of its commands. Handlers are members so that
// they can share the engine, the options, the held drag and `error`.
struct Script::Impl {
    using Args = std::vector<std::string>;
    // A command's handler: false with `error` set on failure; a query sets `output`.
    using Handler = bool (Impl::*)(const Args& args, std::string& output);
    // One row of the command table. The argument limits do not count the command's own name,
    // `usage` is the message shown when they are broken, and `query` decides whether the answer is
    // printed and whether an expect may use the command.
    struct Command {
        const char* name;
        bool query;
        size_t minArgs, maxArgs;
        const char* usage;
        Handler fn;
    };

    eng::Engine& e;
    std::ostream& out;
    std::ostream& err;
    ScriptOptions opt;
    eng::UiEvents ui;
    // Made by the first `screenshot` and kept, so later pictures reuse it.
    std::unique_ptr<eng::Renderer> renderer;
    int64_t lineNo = 0;
    bool quit = false;
    bool dragging = false;
    // Where the held pointer was last moved to, which is where `release` lifts it. It has meaning
    // only while `dragging` is true.
    eng::Vec2 dragAt;
    // The message of the latest failure. runLine reads it right after runCommand returns false; it
    // is not cleared on success, so it says nothing then.
    std::string error;

    Impl(eng::Engine& engine, std::ostream& o, std::ostream& er, ScriptOptions op)
        : e(engine), out(o), err(er), opt(std::move(op)), ui(engine) {}

    static const std::vector<Command>& commands();
    static const Command* findCommand(std::string_view name) {
        for (const Command& c : commands())
            if (name == c.name) return &c;
        return nullptr;
    }

    // Returns false so that a handler can store its message and leave in one statement.
    bool fail(std::string msg) {
        error = std::move(msg);
        return false;
    }

    // Flushes the answers before writing the error, so that the two come out in order when both
    // streams end up in the same place. The returned kExitError ends the run.
    int report(const std::string& msg) {
        out.flush();
        err << "line " << lineNo << ": " << msg << '\n';
        err.flush();
        return kExitError;
    }

    int runLine(std::string_view line);
    bool runCommand(const Command& c, const Args& args, std::string& output);

    // The object a player means by NAME: the first shown one with that name
    // in creation order, else the first hidden one.
    eng::GameObject* resolve(const std::string& name) const {
        eng::GameObject* any = nullptr;
        eng::GameObject* shown = nullptr;
        e.forEachObject([&](eng::GameObject& o) {
            if (o.name() != name) return;
            if (!any) any = &o;
            if (!shown && o.activeInHierarchy()) shown = &o;
        });
        return shown ? shown : any;
    }
    // Looks the object up and turns a missing one into a failure. On false `obj` is null; on true
    // it may still be a hidden object, because resolve falls back to those.
    bool need(const std::string& name, eng::GameObject*& obj) {
        obj = resolve(name);
        if (!obj) return fail("no object named " + name);
        return true;
    }
    // The centre of a shown UI element, for pointer events.
    bool uiCentre(const std::string& name, eng::GameObject*& obj, eng::Vec2& centre) {
        if (!need(name, obj)) return false;
        // Needed because resolve returns a hidden object when no shown one has the name.
        if (!obj->activeInHierarchy()) return fail(name + " is not shown");
        auto* rect = obj->getComponent<eng::UiRect>();
        if (!rect) return fail(name + " is not a UI element");
        centre = rect->rect().center();
        return true;
    }

    // Reads the optional frame time at index i, with kFrameTime when the argument is left out.
    // `frames` accepts 0, while `seconds` does not, because it divides by the result.
    bool parseFrameTime(const Args& a, size_t i, bool allowZero, float& dt) {
        dt = kFrameTime;
        if (a.size() <= i) return true;
        if (!parseFloat(a[i], dt)) return fail("frame time is not a number: " + a[i]);
        if (dt < 0 || (!allowZero && dt == 0)) return fail("frame time must be " + std::string(allowZero ? "0 or more" : "above 0") + ": " + a[i]);
        return true;
    }
    // ---- actions

    bool cmdSeed(const Args& a, std::string&) {
        uint32_t s = 0;
        if (!parseUint32(a[0], s)) return fail("seed must be a whole number from 0 to 4294967295: " + a[0]);
        e.random().seed(s);
        return true;
    }
    bool cmdClock(const Args& a, std::string&) {
        double t = 0;
        if (!parseDouble(a[0], t)) return fail("not a number of Unix seconds: " + a[0]);
        e.clock().set(t);
        return true;
    }
    bool cmdNet(const Args& a, std::string&) {
        net::Outcome o{};
        if (!net::outcomeFromName(a[0], o)) return fail("net takes ok, offline or http-error, not " + a[0]);
        // The word is checked first, so a misspelt outcome is named as such even in a run without
        // a scripted network.
        if (!opt.web) return fail("this run has no scripted network");
        opt.web->setOutcome(o);
        return true;
    }
    bool cmdAds(const Args& a, std::string&) {
        ads::SimulatedAds::Mode m{};
        if (!ads::SimulatedAds::modeFromName(a[0], m)) return fail("ads takes auto, manual or off, not " + a[0]);
        if (!opt.ads) return fail("this run has no scripted advertising network");
        opt.ads->setMode(m);
        return true;
    }
    bool cmdAd(const Args& a, std::string&) {
        ads::SimulatedAds::Ending how{};
        if (!ads::SimulatedAds::endingFromName(a[0], how)) return fail("ad takes reward, close, skip or error, not " + a[0]);
        if (!opt.ads) return fail("this run has no scripted advertising network");
        if (!opt.ads->endVideo(how)) return fail("no video is showing");
        return true;
    }
    bool cmdSetInt(const Args& a, std::string&) {
        int32_t v = 0;
        if (!parseInt32(a[1], v)) return fail("not a 32-bit whole number: " + a[1]);
        eng::storeOf(e).setInt(a[0], v);
        return commit();
    }
    bool cmdSetFloat(const Args& a, std::string&) {
        float v = 0;
        if (!parseFloat(a[1], v)) return fail("not a finite float: " + a[1]);
        eng::storeOf(e).setFloat(a[0], v);
        return commit();
    }
    bool cmdDeleteAll(const Args&, std::string&) {
        eng::storeOf(e).deleteAll();
        return commit();
    }
    // Shared by the commands that change the store. Each commits before the next line runs, so a
    // failed write stops the script at the line that caused it.
    bool commit() {
        if (!eng::storeOf(e).commit()) return fail("the store could not be written (see log)");
        return true;
    }
    bool cmdLoad(const Args& a, std::string&) {
        std::string name = a.empty() ? std::string(scene::kGameScene) : a[0];
        if (!e.hasScene(name)) return fail("no scene named " + name);
        // Without this the next `drag` would be refused as already held. A `release` after a load
        // therefore fails with "no drag is held". It is reached only once the scene name is known
        // to exist.
        dragging = false;  // the old scene's pointer targets are gone
        e.loadSceneNow(name);
        return true;
    }
    bool cmdFrames(const Args& a, std::string&) {
        int64_t n = 0;
        if (!parseInt64(a[0], n) || n < 0) return fail("frame count must be a whole number, 0 or more: " + a[0]);
        if (n > kMaxFrames) return fail("at most " + std::to_string(kMaxFrames) + " frames at once");
        float dt = 0;
        if (!parseFrameTime(a, 1, true, dt)) return false;
        runFrames(e, n, dt);
        return true;
    }
    // Turns a duration into a whole number of frames, rounded up: 1 second at 0.4 takes 3 frames.
    // The slack absorbs float rounding: 0.7 as a float is a little below 0.7, so 0.7 / 0.7 comes
    // to about 1.00000002, which would round up to 2 frames; less 1e-6 it rounds to 1.
    bool cmdSeconds(const Args& a, std::string&) {
        double s = 0;
        if (!parseDouble(a[0], s) || s < 0) return fail("seconds must be a number, 0 or more: " + a[0]);
        float dt = 0;
        if (!parseFrameTime(a, 1, false, dt)) return false;
        // Frames of dt until s has passed; the small slack keeps 1 s at 60 frames.
        double frames = std::ceil(s / double(dt) - 1e-6);
        // Compared while still a double, because converting a value too large for int64_t would be
        // undefined behaviour.
        if (frames > double(kMaxFrames)) return fail("at most " + std::to_string(kMaxFrames) + " frames at once");
        runFrames(e, frames > 0 ? int64_t(frames) : 0, dt);
        return true;
    }
    bool cmdPause(const Args&, std::string&) {
        e.pauseApp(true);
        return true;
    }
    bool cmdResume(const Args&, std::string&) {
        e.pauseApp(false);
        return true;
    }
    bool cmdQuit(const Args&, std::string&) {
        e.quit();
        // Only marks the script as finished. run goes on reading, so that blank lines and comments
        // may follow while a further command is reported as an error.
        quit = true;
        return true;
    }
    bool parseNumber(const std::string& s, float& v) {
        if (!parseFloat(s, v)) return fail("not a number: " + s);
        return true;
    }
    // A point a player can touch: on the canvas, edges included.
    bool canvasPoint(const std::string& xs, const std::string& ys, eng::Vec2& p) {
        if (!parseNumber(xs, p.x) || !parseNumber(ys, p.y)) return false;
        if (p.x < 0 || p.x > eng::kCanvasWidth || p.y < 0 || p.y > eng::kCanvasHeight)
            return fail(xs + " " + ys + " is off the canvas (0 to " + eng::formatGeneral(eng::kCanvasWidth) + ", 0 to " +
                        eng::formatGeneral(eng::kCanvasHeight) + ")");
        return true;
    }
    // Presses at `from`, moves by the offset and leaves the pointer down until `release`. Both
    // numbers are parsed before the press, so a bad one leaves no pointer held down. The end point
    // may lie off the canvas; only the start of a `drag-at` is checked.
    bool startDrag(eng::Vec2 from, const std::string& dxs, const std::string& dys) {
        eng::Vec2 d;
        if (!parseNumber(dxs, d.x) || !parseNumber(dys, d.y)) return false;
        ui.pointerDown(kDragPointer, from);
        dragAt = from + d;
        ui.pointerMove(kDragPointer, dragAt);
        dragging = true;
        return true;
    }
    bool cmdDrag(const Args& a, std::string&) {
        if (dragging) return fail("a drag is already held; release it first");
        float dx = 0, dy = 0;
        // The values are not used here; startDrag parses the same words again. Parsing them now
        // makes a bad number the reported error before the object is looked up.
        if (!parseNumber(a[1], dx) || !parseNumber(a[2], dy)) return false;
        eng::GameObject* obj = nullptr;
        eng::Vec2 c;
        if (!uiCentre(a[0], obj, c)) return false;
        return startDrag(c, a[1], a[2]);
    }
    bool cmdDragAt(const Args& a, std::string&) {
        if (dragging) return fail("a drag is already held; release it first");
        eng::Vec2 p;
        if (!canvasPoint(a[0], a[1], p)) return false;
        return startDrag(p, a[2], a[3]);
    }
    bool cmdTap(const Args& a, std::string&) {
        eng::Vec2 p;
        if (!canvasPoint(a[0], a[1], p)) return false;
        // Press and lift happen at the same point with no frame run between them.
        ui.pointerDown(kTapPointer, p);
        ui.pointerUp(kTapPointer, p);
        return true;
    }
    bool cmdRelease(const Args&, std::string&) {
        if (!dragging) return fail("no drag is held");
        ui.pointerUp(kDragPointer, dragAt);
        dragging = false;
        return true;
    }
    bool cmdCall(const Args& a, std::string&) {
        const std::string& what = a[0];
        size_t dot = what.find('.');
        // Refuses names such as "Player", ".Jump" and "Player.". The split is at the first dot, so
        // a later dot would belong to the method name.
        if (dot == std::string::npos || dot == 0 || dot + 1 == what.size())
            return fail("expected CLASS.METHOD, got " + what);
        std::string cls = what.substr(0, dot), method = what.substr(dot + 1);
        // Class tables register on first use, so look at the live components first.
        eng::Component* shown = nullptr;
        // The first component of the class in the order visited, hidden or not. It is the fallback
        // when none is on a shown object, the same preference resolve has for names.
        eng::Component* any = nullptr;
        e.forEachObject([&](eng::GameObject& o) {
            for (auto& c : o.components()) {
                if (c->classInfo().name != cls) continue;
                if (!any) any = c.get();
                if (!shown && o.activeInHierarchy()) shown = c.get();
            }
        });
        // With no live component the class is still looked up by name. That does not make the call
        // possible, but it lets the errors below tell an unknown class, an unknown method and a
        // class without a live component apart.
        eng::Component* target = shown ? shown : any;
        const eng::ClassInfo* info = target ? &target->classInfo() : eng::ClassInfo::byName(cls);
        // A class nobody has used yet may not have registered its table.
        if (!info) return fail("unknown class " + cls + " (no live component has it)");
        const eng::ClassInfo::Method* m = info->find(method);
        if (!m) return fail("class " + cls + " has no method " + method);
        if (!target) return fail("no live component of class " + cls);
        (*m)(*target);
        return true;
    }
    bool cmdScreenshot(const Args& a, std::string&) {
        if (!renderer) {
            renderer = std::make_unique<eng::Renderer>(opt.fontPath);
            // Without a font path a renderer that is not ok is logged once, when it is made, and
            // the picture is still drawn. With a path given, the check below fails the command
            // instead.
            if (!renderer->ok() && opt.fontPath.empty()) e.log().error("screenshot without text: " + renderer->error());
        }
        // A font asked for by name must work; without one found, the picture
        // still shows everything but text.
        if (!renderer->ok() && !opt.fontPath.empty()) return fail("cannot use the font: " + renderer->error());
        renderer->render(e, opt.shotWidth, opt.shotHeight);
        std::string why;
        if (!renderer->writePng(a[0], &why)) return fail(why);  // it names the file
        return true;
    }

    // ---- queries

    bool qGet(const Args& a, std::string& o) {
        // The type word is part of the answer. `expect get K = int 5` must therefore spell it out,
        // while `expect get K >= 5` compares 5 with 5, since readNumbers skips it. An int is
        // looked for before a float.
        eng::Store& s = eng::storeOf(e);
        if (s.hasInt(a[0]))
            o = "int " + std::to_string(s.getInt(a[0], 0));
        else if (s.hasFloat(a[0]))
            o = "float " + eng::formatFloatRoundTrip(s.getFloat(a[0], 0));
        else
            o = "absent";
        return true;
    }
    // Clicks at the object's centre and tells who took the click. An empty answer means that NAME
    // did; another taker is an answer and not a failure, so an expect can ask for "blocked by" and
    // a name.
    bool qPress(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        eng::Vec2 c;
        if (!uiCentre(a[0], obj, c)) return false;
        // Held as a reference and read back after the click, because the click runs game code that
        // may change the scene. The tests below therefore check the result for null before using
        // it.
        eng::ObjectRef target(obj);
        eng::GameObject* taker = ui.clickAt(*obj);
        if (!taker) return fail("nothing at the centre of " + a[0] + " takes the click");
        // The click is NAME's when it lands on NAME or a part of it, or on the
        // button NAME is part of (a caption, say).
        eng::GameObject* still = target.get();
        if (still && isDescendant(taker, still)) return true;
        // The second direction covers a caption named inside its button. The taker must itself be
        // a button, so a plain panel that encloses NAME and catches the click still counts as
        // blocking it.
        if (still && isDescendant(still, taker) && taker->getComponent<eng::Button>()) return true;
        o = "blocked by " + taker->name();
        return true;
    }
    bool qText(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        if (!need(a[0], obj)) return false;
        // Tries a Label on the object, then a WorldText on it, and only then a Label among its
        // children, so naming a button gives its caption.
        auto* label = obj->getComponent<eng::Label>();
        auto* world = label ? nullptr : obj->getComponent<eng::WorldText>();
        if (!label && !world) label = obj->getComponentInChildren<eng::Label>(true);
        if (label || world) {
            o = oneLine(label ? label->text : world->text);
            return true;
        }
        return fail(a[0] + " has no label");
    }
    bool qShown(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        if (!need(a[0], obj)) return false;
        o = std::string(1, obj->activeInHierarchy() ? '1' : '0');
        return true;
    }
    bool qCount(const Args& a, std::string& o) {
        o = std::to_string(e.countWithTag(a[0]));
        return true;
    }
    bool qToasts(const Args&, std::string& o) {
        std::string r;
        e.forEachObject([&](eng::GameObject& obj) {
            if (!obj.activeInHierarchy()) return;
            auto* t = obj.getComponent<XinXi>();
            if (!t) return;
            // The toast's own label comes first, with one among its children as the fallback.
            eng::Label* l = t->tex.get();
            if (!l) l = obj.getComponentInChildren<eng::Label>(true);
            if (!r.empty()) r += " | ";
            r += l ? oneLine(l->text) : std::string();
        });
        // Queries with nothing to list answer "(none)", which keeps a visible line in the output
        // and gives an expect something to match.
        o = r.empty() ? "(none)" : r;
        return true;
    }
    // "x y", or one of them when the query names an axis.
    bool vectorLine(const Args& a, eng::Vec3 v, std::string& o) {
        // `a` holds the query's whole argument list, so the axis is a[1], after the object's name.
        // The two-number form can be compared in one expect, as in `expect pos NAME < 3 4`, where
        // both numbers must be smaller. z is left out.
        if (a.size() < 2)
            o = eng::formatGeneral(v.x) + " " + eng::formatGeneral(v.y);
        else if (a[1] == "x")
            o = eng::formatGeneral(v.x);
        else if (a[1] == "y")
            o = eng::formatGeneral(v.y);
        else
            return fail("axis must be x or y: " + a[1]);
        return true;
    }
    bool qPos(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        if (!need(a[0], obj)) return false;
        return vectorLine(a, obj->transform().position(), o);
    }
    bool qScale(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        if (!need(a[0], obj)) return false;
        return vectorLine(a, obj->transform().lossyScale(), o);
    }
    bool qRot(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        if (!need(a[0], obj)) return false;
        // Only the turn about z is printed, as a single number.
        o = eng::formatGeneral(obj->transform().eulerAngles().z);
        return true;
    }
    bool qExists(const Args& a, std::string& o) {
        // A missing name is an answer here, 0, whereas `shown` fails on it.
        o = std::string(1, resolve(a[0]) ? '1' : '0');
        return true;
    }
    bool qCountNamed(const Args& a, std::string& o) {
        int n = 0;
        e.forEachObject([&](eng::GameObject& obj) {
            // Counts shown objects only, so `exists` can give 1 for a name for which this gives 0.
            if (obj.name() == a[0] && obj.activeInHierarchy()) ++n;
        });
        o = std::to_string(n);
        return true;
    }
    bool qTimescale(const Args&, std::string& o) {
        o = eng::formatGeneral(e.time().timeScale);
        return true;
    }
    // The effects started since the last `sounds`, each once, in the order they first started.
    bool qSounds(const Args&, std::string& o) {
        std::vector<std::string> names;
        if (eng::Audio* a = eng::Audio::current())
            for (const eng::Audio::Started& s : a->takeStarted()) {
                const std::string n = yinxiao::mingcheng(s.id);
                // Repeats are dropped by name and not by id, so two ids that share a name are
                // listed once.
                if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
            }
        // Appends to `o`, which must come in empty; runLine passes a fresh string to each command.
        for (const std::string& n : names) o += (o.empty() ? "" : " ") + n;
        if (o.empty()) o = "(none)";
        return true;
    }
    bool qLog(const Args&, std::string& o) {
        std::string r;
        for (const eng::Log::Line& l : e.log().take()) {
            if (!r.empty()) r += " | ";
            if (l.error) r += "error: ";
            r += oneLine(l.text);
        }
        o = r.empty() ? "(none)" : r;
        return true;
    }
};

const std::vector<Script::Impl::Command>& Script::Impl::commands() {
    using I = Impl;
    // Built on the first call and shared by all scripts. findCommand hands out pointers into it,
    // so it must not change afterwards. A new query has to be marked true here, or its answer is
    // never printed and an expect refuses it.
    static const std::vector<Command> all = {
        {"seed", false, 1, 1, "seed N", &I::cmdSeed},
        {"clock", false, 1, 1, "clock UNIX", &I::cmdClock},
        {"net", false, 1, 1, "net ok|offline|http-error", &I::cmdNet},
        {"ads", false, 1, 1, "ads auto|manual|off", &I::cmdAds},
        {"ad", false, 1, 1, "ad reward|close|skip|error", &I::cmdAd},
        {"set-int", false, 2, 2, "set-int KEY V", &I::cmdSetInt},
        {"set-float", false, 2, 2, "set-float KEY V", &I::cmdSetFloat},
        {"delete-all", false, 0, 0, "delete-all", &I::cmdDeleteAll},
        {"load", false, 0, 1, "load [SCENE]", &I::cmdLoad},
        {"frames", false, 1, 2, "frames N [DT]", &I::cmdFrames},
        {"seconds", false, 1, 2, "seconds S [DT]", &I::cmdSeconds},
        {"pause", false, 0, 0, "pause", &I::cmdPause},
        {"resume", false, 0, 0, "resume", &I::cmdResume},
        {"quit", false, 0, 0, "quit", &I::cmdQuit},
        {"drag", false, 3, 3, "drag NAME DX DY", &I::cmdDrag},
        {"drag-at", false, 4, 4, "drag-at X Y DX DY", &I::cmdDragAt},
        {"release", false, 0, 0, "release", &I::cmdRelease},
        {"tap", false, 2, 2, "tap X Y", &I::cmdTap},
        {"call", false, 1, 1, "call CLASS.METHOD", &I::cmdCall},
        {"screenshot", false, 1, 1, "screenshot PATH", &I::cmdScreenshot},
        {"get", true, 1, 1, "get KEY", &I::qGet},
        {"press", true, 1, 1, "press NAME", &I::qPress},
        {"text", true, 1, 1, "text NAME", &I::qText},
        {"shown", true, 1, 1, "shown NAME", &I::qShown},
        {"count", true, 1, 1, "count TAG", &I::qCount},
        {"count-named", true, 1, 1, "count-named NAME", &I::qCountNamed},
        {"exists", true, 1, 1, "exists NAME", &I::qExists},
        {"toasts", true, 0, 0, "toasts", &I::qToasts},
        {"pos", true, 1, 2, "pos NAME [x|y]", &I::qPos},
        {"rot", true, 1, 1, "rot NAME", &I::qRot},
        {"scale", true, 1, 2, "scale NAME [x|y]", &I::qScale},
        {"timescale", true, 0, 0, "timescale", &I::qTimescale},
        {"log", true, 0, 0, "log", &I::qLog},
        {"sounds", true, 0, 0, "sounds", &I::qSounds},
    };
    return all;
}

bool Script::Impl::runCommand(const Command& c, const Args& args, std::string& output) {
    // Handlers rely on this check: they index their required arguments without testing the size,
    // and test only for the optional ones. A row's minArgs must therefore cover each index its
    // handler uses unchecked.
    if (args.size() < c.minArgs || args.size() > c.maxArgs) return fail(std::string("usage: ") + c.usage);
    return (this->*c.fn)(args, output);
}

int Script::Impl::runLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF files
    size_t first = line.find_first_not_of(" \t");
    // Blank lines and comments end here, before the quit check, so they may follow `quit`. A #
    // further along the line is ordinary text.
    if (first == std::string_view::npos || line[first] == '#') return kExitContinue;

    std::vector<Word> words;
    std::string why;
    // An expect keeps what follows its " = " verbatim, so split only that far.
    size_t firstEnd = line.find_first_of(" \t", first);
    // Looks at the raw first word, because the line must be split differently once it is known to
    // be an expect.
    bool expect = line.substr(first, firstEnd == std::string_view::npos ? std::string_view::npos : firstEnd - first) == "expect";
    if (!splitWords(line, expect, words, why)) return report(why);

    // words[0] exists, since lines without a word have returned above.
    if (quit) return report("nothing may follow quit (" + words[0].text + ")");

    if (!expect) {
        const Command* c = findCommand(words[0].text);
        if (!c) return report("unknown command " + words[0].text);
        Args args;
        for (size_t i = 1; i < words.size(); ++i) args.push_back(words[i].text);
        std::string output;
        if (!runCommand(*c, args, output)) return report(words[0].text + ": " + error);
        // A press that the button took prints nothing; other queries always a line.
        if (c->query && (!output.empty() || c->fn != &Impl::qPress)) out << output << '\n';
        return kExitContinue;
    }

    // splitWords stopped at the first unquoted comparison word, so if there is one it is the last.
    // Any other last word means that the line has no comparison.
    if (words.size() < 2 || words.back().quoted || !isCompareOp(words.back().text))
        return report("usage: expect QUERY ... = VALUE (or != < <= > >=)");
    const std::string op = words.back().text;
    // The shortest valid form has three words: `expect`, the query and the operator. `expect = 5`
    // stops after two.
    if (words.size() < 3) return report("expect: no query before " + op);
    const Command* c = findCommand(words[1].text);
    if (!c) return report("unknown command " + words[1].text);
    if (!c->query) return report("expect: " + words[1].text + " is not a query");
    size_t eq = words.back().end;
    // Skips one character after the operator and keeps the rest as it is, extra blanks included.
    // In `expect get coins = int 5` the operator ends at offset 18, so the value starts at 19 with
    // "int 5". A line that ends at the operator expects an empty answer, as in `expect press NAME
    // =`.
    std::string expected = eq < line.size() ? std::string(line.substr(eq + 1)) : std::string();
    Args args;
    // Takes the words between the query's name and the operator, which is the last word.
    for (size_t i = 2; i + 1 < words.size(); ++i) args.push_back(words[i].text);
    std::string output;
    if (!runCommand(*c, args, output)) return report(words[1].text + ": " + error);
    bool holds = false;
    std::vector<double> got, want;
    // Numeric only when both sides read as numbers and have the same count; "1 2" against "1" is
    // compared as text for != and refused for the orderings.
    const bool numbers = readNumbers(output, got) && readNumbers(expected, want) && got.size() == want.size();
    if (op == "=")
        holds = output == expected;  // to the last character, as recorded
    else if (numbers)
        holds = numbersHold(op, got, want);
    else if (op == "!=")
        holds = output != expected;
    else
        return report("expect: " + op + " compares numbers, got " + output + " and " + expected);
    if (!holds) {
        out.flush();
        err << "line " << lineNo << ": expected " << (op == "=" ? "" : op + " ") << expected << ", got " << output
            << '\n';
        err.flush();
        return kExitExpectFailed;
    }
    return kExitContinue;
}

Script::Script(eng::Engine& engine, std::ostream& out, std::ostream& err, ScriptOptions options)
    : impl_(std::make_unique<Impl>(engine, out, err, std::move(options))) {}

// Defined here, where Impl is complete; the header only declares it, and unique_ptr needs the full
// type to delete it.
Script::~Script() = default;

bool Script::quitted() const { return impl_->quit; }

int Script::run(std::istream& in) {
    // Nothing in a run may depend on when it happens.
    if (!impl_->e.clock().isSet()) impl_->e.clock().set(kFixedClock);
    std::string line;
    for (;;) {
        LineRead got = readLine(in, line);
        if (got == LineRead::End) break;
        // Counted before the result is examined, so a refused line is reported under its own
        // number. The end of the input is not counted, which keeps the numbers right when a script
        // is run in parts.
        ++impl_->lineNo;
        if (got == LineRead::TooLong)
            return impl_->report("the line is longer than " + std::to_string(kMaxLine) + " characters");
        if (got == LineRead::Nul) return impl_->report("the line holds a NUL byte");
        if (got == LineRead::Failed) return impl_->report("cannot read the script");
        int status = impl_->runLine(line);
        if (status != kExitContinue) return status;
    }
    impl_->out.flush();
    return kExitOk;
}

}  // namespace app
