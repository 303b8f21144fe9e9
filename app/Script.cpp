#include "app/Script.h"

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
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"
#include "JiaoBen/XinXi.h"

namespace app {

// ---------------------------------------------------------------- driver

namespace {

// A guard against a typo running for hours: no single command runs more frames.
constexpr int64_t kMaxFrames = 100'000'000;
constexpr int kDragPointer = 1;
constexpr int kExitContinue = -1;

// Script lines are short; longer ones, and NUL bytes, are not a script
// (a binary file, /dev/zero) and are refused as soon as they are read.
constexpr size_t kMaxLine = 4096;

enum class LineRead { Line, End, TooLong, Nul, Failed };

// std::getline with the refusals above, reading at most kMaxLine + 1
// characters of a line.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        int c;
        try {
            c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
        } catch (...) {
            return LineRead::Failed;
        }
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') return LineRead::Line;
        if (c == '\0') return LineRead::Nul;
        if (line.size() == kMaxLine) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

struct Word {
    std::string text;
    size_t end = 0;  // offset just past the word in the line
    bool quoted = false;
};

// Splits a line into words. With `stopAtEquals`, stops after the first
// unquoted "=" word so the rest of the line can be taken verbatim.
bool splitWords(std::string_view line, bool stopAtEquals, std::vector<Word>& words, std::string& err) {
    size_t i = 0;
    const size_t n = line.size();
    auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < n && space(line[i])) ++i;
        if (i >= n) return true;
        Word w;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                err = "a quoted word has no closing quote";
                return false;
            }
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
        bool equals = !w.quoted && w.text == "=";
        words.push_back(std::move(w));
        if (stopAtEquals && equals) return true;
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

bool isDescendant(const eng::GameObject* obj, const eng::GameObject* ancestor) {
    for (const eng::GameObject* p = obj; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

struct Script::Impl {
    using Args = std::vector<std::string>;
    // A command's handler: false with `error` set on failure; a query sets `output`.
    using Handler = bool (Impl::*)(const Args& args, std::string& output);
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
    std::unique_ptr<eng::Renderer> renderer;
    int64_t lineNo = 0;
    bool quit = false;
    bool dragging = false;
    eng::Vec2 dragAt;
    std::string error;

    Impl(eng::Engine& engine, std::ostream& o, std::ostream& er, ScriptOptions op)
        : e(engine), out(o), err(er), opt(std::move(op)), ui(engine) {}

    static const std::vector<Command>& commands();
    static const Command* findCommand(std::string_view name) {
        for (const Command& c : commands())
            if (name == c.name) return &c;
        return nullptr;
    }

    bool fail(std::string msg) {
        error = std::move(msg);
        return false;
    }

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
    bool need(const std::string& name, eng::GameObject*& obj) {
        obj = resolve(name);
        if (!obj) return fail("no object named " + name);
        return true;
    }
    // The centre of a shown UI element, for pointer events.
    bool uiCentre(const std::string& name, eng::GameObject*& obj, eng::Vec2& centre) {
        if (!need(name, obj)) return false;
        if (!obj->activeInHierarchy()) return fail(name + " is not shown");
        auto* rect = obj->getComponent<eng::UiRect>();
        if (!rect) return fail(name + " is not a UI element");
        centre = rect->rect().center();
        return true;
    }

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
        e.store().setInt(a[0], v);
        return commit();
    }
    bool cmdSetFloat(const Args& a, std::string&) {
        float v = 0;
        if (!parseFloat(a[1], v)) return fail("not a finite float: " + a[1]);
        e.store().setFloat(a[0], v);
        return commit();
    }
    bool cmdDeleteAll(const Args&, std::string&) {
        e.store().deleteAll();
        return commit();
    }
    bool commit() {
        if (!e.store().commit()) return fail("the store could not be written (see log)");
        return true;
    }
    bool cmdLoad(const Args& a, std::string&) {
        std::string name = a.empty() ? std::string(scene::kGameScene) : a[0];
        if (!e.hasScene(name)) return fail("no scene named " + name);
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
    bool cmdSeconds(const Args& a, std::string&) {
        double s = 0;
        if (!parseDouble(a[0], s) || s < 0) return fail("seconds must be a number, 0 or more: " + a[0]);
        float dt = 0;
        if (!parseFrameTime(a, 1, false, dt)) return false;
        // Frames of dt until s has passed; the small slack keeps 1 s at 60 frames.
        double frames = std::ceil(s / double(dt) - 1e-6);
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
        quit = true;
        return true;
    }
    bool cmdDrag(const Args& a, std::string&) {
        if (dragging) return fail("a drag is already held; release it first");
        float dx = 0, dy = 0;
        if (!parseFloat(a[1], dx)) return fail("not a number: " + a[1]);
        if (!parseFloat(a[2], dy)) return fail("not a number: " + a[2]);
        eng::GameObject* obj = nullptr;
        eng::Vec2 c;
        if (!uiCentre(a[0], obj, c)) return false;
        ui.pointerDown(kDragPointer, c);
        dragAt = c + eng::Vec2{dx, dy};
        ui.pointerMove(kDragPointer, dragAt);
        dragging = true;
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
        if (dot == std::string::npos || dot == 0 || dot + 1 == what.size())
            return fail("expected CLASS.METHOD, got " + what);
        std::string cls = what.substr(0, dot), method = what.substr(dot + 1);
        // Class tables register on first use, so look at the live components first.
        eng::Component* shown = nullptr;
        eng::Component* any = nullptr;
        e.forEachObject([&](eng::GameObject& o) {
            for (auto& c : o.components()) {
                if (c->classInfo().name != cls) continue;
                if (!any) any = c.get();
                if (!shown && o.activeInHierarchy()) shown = c.get();
            }
        });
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
        eng::Store& s = e.store();
        if (s.hasInt(a[0]))
            o = "int " + std::to_string(s.getInt(a[0], 0));
        else if (s.hasFloat(a[0]))
            o = "float " + eng::formatFloatRoundTrip(s.getFloat(a[0], 0));
        else
            o = "absent";
        return true;
    }
    bool qPress(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        eng::Vec2 c;
        if (!uiCentre(a[0], obj, c)) return false;
        eng::ObjectRef target(obj);
        eng::GameObject* taker = ui.clickAt(*obj);
        if (!taker) return fail("nothing at the centre of " + a[0] + " takes the click");
        // The click is NAME's when it lands on NAME or a part of it, or on the
        // button NAME is part of (a caption, say).
        eng::GameObject* still = target.get();
        if (still && isDescendant(taker, still)) return true;
        if (still && isDescendant(still, taker) && taker->getComponent<eng::Button>()) return true;
        o = "blocked by " + taker->name();
        return true;
    }
    bool qText(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        if (!need(a[0], obj)) return false;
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
        o = obj->activeInHierarchy() ? "1" : "0";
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
            eng::Label* l = t->tex.get();
            if (!l) l = obj.getComponentInChildren<eng::Label>(true);
            if (!r.empty()) r += " | ";
            r += l ? oneLine(l->text) : std::string();
        });
        o = r.empty() ? "(none)" : r;
        return true;
    }
    bool qPos(const Args& a, std::string& o) {
        eng::GameObject* obj = nullptr;
        if (!need(a[0], obj)) return false;
        eng::Vec3 p = obj->transform().position();
        o = eng::formatGeneral(p.x) + " " + eng::formatGeneral(p.y);
        return true;
    }
    bool qTimescale(const Args&, std::string& o) {
        o = eng::formatGeneral(e.time().timeScale);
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
        {"release", false, 0, 0, "release", &I::cmdRelease},
        {"call", false, 1, 1, "call CLASS.METHOD", &I::cmdCall},
        {"screenshot", false, 1, 1, "screenshot PATH", &I::cmdScreenshot},
        {"get", true, 1, 1, "get KEY", &I::qGet},
        {"press", true, 1, 1, "press NAME", &I::qPress},
        {"text", true, 1, 1, "text NAME", &I::qText},
        {"shown", true, 1, 1, "shown NAME", &I::qShown},
        {"count", true, 1, 1, "count TAG", &I::qCount},
        {"toasts", true, 0, 0, "toasts", &I::qToasts},
        {"pos", true, 1, 1, "pos NAME", &I::qPos},
        {"timescale", true, 0, 0, "timescale", &I::qTimescale},
        {"log", true, 0, 0, "log", &I::qLog},
    };
    return all;
}

bool Script::Impl::runCommand(const Command& c, const Args& args, std::string& output) {
    if (args.size() < c.minArgs || args.size() > c.maxArgs) return fail(std::string("usage: ") + c.usage);
    return (this->*c.fn)(args, output);
}

int Script::Impl::runLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF files
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') return kExitContinue;

    std::vector<Word> words;
    std::string why;
    // An expect keeps what follows its " = " verbatim, so split only that far.
    size_t firstEnd = line.find_first_of(" \t", first);
    bool expect = line.substr(first, firstEnd == std::string_view::npos ? std::string_view::npos : firstEnd - first) == "expect";
    if (!splitWords(line, expect, words, why)) return report(why);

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

    if (words.size() < 2 || words.back().quoted || words.back().text != "=")
        return report("usage: expect QUERY ... = VALUE");
    if (words.size() < 3) return report("expect: no query before =");
    const Command* c = findCommand(words[1].text);
    if (!c) return report("unknown command " + words[1].text);
    if (!c->query) return report("expect: " + words[1].text + " is not a query");
    size_t eq = words.back().end;
    std::string expected = eq < line.size() ? std::string(line.substr(eq + 1)) : std::string();
    Args args;
    for (size_t i = 2; i + 1 < words.size(); ++i) args.push_back(words[i].text);
    std::string output;
    if (!runCommand(*c, args, output)) return report(words[1].text + ": " + error);
    if (output != expected) {
        out.flush();
        err << "line " << lineNo << ": expected " << expected << ", got " << output << '\n';
        err.flush();
        return kExitExpectFailed;
    }
    return kExitContinue;
}

Script::Script(eng::Engine& engine, std::ostream& out, std::ostream& err, ScriptOptions options)
    : impl_(std::make_unique<Impl>(engine, out, err, std::move(options))) {}

Script::~Script() = default;

bool Script::quitted() const { return impl_->quit; }

int Script::run(std::istream& in) {
    // Nothing in a run may depend on when it happens.
    if (!impl_->e.clock().isSet()) impl_->e.clock().set(kFixedClock);
    std::string line;
    for (;;) {
        LineRead got = readLine(in, line);
        if (got == LineRead::End) break;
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
