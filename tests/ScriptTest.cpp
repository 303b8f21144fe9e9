// The scenario driver, run in-process on a small scene of its own: what each
// query prints, how a script fails, and clicks through the UI event system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "app/Script.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"
#include "JiaoBen/XinXi.h"

using namespace eng;
using app::kFixedClock;
using app::Script;
using app::ScriptOptions;

namespace {

// Scripts load the scene by this name. The fixture registers it, and tests build their `load` line
// from it, so a change here reaches both sides.
constexpr const char* kScene = "ScriptTestScene";

// Returns the new label so that buildScene can keep it and wire it into the probe's references.
Label& labelOn(GameObject& o, const std::string& text) {
    auto& l = o.addComponent<Label>();
    l.text = text;
    return l;
}

// Positions count from the parent's centre, while `tap` and `drag-at` count from the canvas
// corner. StartBtn at (0, 400) on the 1080 by 1920 canvas has its centre at 540, 960 + 400 = 1360,
// so its 300 by 120 box covers x 390..690 and y 1300..1420. Moving or resizing an object here
// shifts the points that the tap and drag tests use.
GameObject& uiObject(Engine& e, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
    GameObject& o = e.createObject(name, &parent);
    auto& r = o.addComponent<UiRect>();
    r.position = pos;
    r.size = size;
    return o;
}

// The scene's scriptable component: handlers for `call`, and hooks that show
// what the engine did on labels a script can read.
class ScriptProbe : public Component {
public:
    // buildScene must set all of these before the first frame or `call`, because the hooks and
    // handlers dereference them without a check.
    Ref<Label> frames, status, stick;
    Ref<ScrollView> stickView;
    // The counters belong to the component, so a reload, which builds a new probe, starts them
    // again from zero.
    int bumps = 0, updates = 0, toasts = 0;

    // Counts before writing, so after `frames 10` the label reads 10. Until the first update it
    // stays empty, which is how a test sees that loading a scene runs no update.
    void onUpdate() override { frames->text = std::to_string(++updates); }
    void onPause(bool paused) override { status->text = paused ? "paused" : "resumed"; }
    // Leaves a mark in the store rather than on a label, so a test can read it from the engine
    // after the script has quit and can also see that the quit hook's write was committed.
    void onQuit() override { eng::storeOf(engine()).setInt("quitHookRan", 1); }

    void bump() { status->text = "bumps " + std::to_string(++bumps); }
    // The post-increment makes the first call say "first" and later calls the two-line text. The
    // line break is there to show that `toasts` prints it as a backslash and an n, keeping its
    // answer on one line.
    void toast() { makeToast(toasts++ == 0 ? "first" : "second\nline"); }
    // One plain line and one error, so that `log` has to join two entries and mark just the
    // second.
    void logSomething() {
        engine().log().info("something");
        engine().log().error("bad thing");
    }
    void slowDown() { engine().time().timeScale = 0.5f; }
    // Frame times such as 1/60 add up with rounding error, so a clock that has run 60 frames may
    // sit a hair off the whole second. Rounding to the nearest second, rather than cutting, keeps
    // the printed value steady.
    void showClock() { status->text = formatInt(std::llround(engine().clock().unixSeconds())); }
    // Takes one draw from the engine's own generator, so the number depends on the seed and on how
    // many draws came before it.
    void roll() { status->text = std::to_string(engine().random().rangeInt(0, 1000000)); }
    // A script has no query for the drag state, so this copies it to a label. The label keeps its
    // old text until the next call, so a script must call this again after `drag` or `release`.
    void showStick() { stick->text = stickView->dragging() ? "dragging" : "still"; }

    // The table ties the names a script writes, as in `call ScriptProbe.bump`, to the member
    // functions. It is a function-local static, built at the first call and shared by later ones.
    // A new handler must be listed here before a script can call it.
    const ClassInfo& classInfo() const override {
        static const ClassInfo info = eng::classInfo<ScriptProbe>(
            "ScriptProbe", {{"bump", &ScriptProbe::bump},
                            {"toast", &ScriptProbe::toast},
                            {"logSomething", &ScriptProbe::logSomething},
                            {"slowDown", &ScriptProbe::slowDown},
                            {"showClock", &ScriptProbe::showClock},
                            {"roll", &ScriptProbe::roll},
                            {"showStick", &ScriptProbe::showStick}});
        return info;
    }

private:
    // Builds the toast under Canvas, which must exist in the loaded scene. The XinXi component
    // needs its `tex` pointed at the label that holds the words. Successive toasts sit at the same
    // place and share one name, so their text is what tells them apart.
    void makeToast(const std::string& text) {
        GameObject& canvas = *engine().find("Canvas");
        GameObject& t = uiObject(engine(), "Toast", canvas, {0, 600}, {600, 80});
        auto& x = t.addComponent<XinXi>();
        x.tex = &labelOn(t, text);
    }
};

// A class with a method table but never in the scene.
class LonelyProbe : public Component {
public:
    void ping() {}
    const ClassInfo& classInfo() const override { return info(); }
    // Static, so the table can be had without an instance; the virtual classInfo() hands out the
    // same object.
    static const ClassInfo& info() {
        static const ClassInfo i = eng::classInfo<LonelyProbe>("LonelyProbe", {{"ping", &LonelyProbe::ping}});
        return i;
    }
};
// Binding the reference runs info() during static initialisation, before a test needs it. That
// lets `call LonelyProbe.ping` fail with "no live component of class LonelyProbe" and not with
// "unknown class", the answer given for Nope.
const ClassInfo& kLonelyInfo = LonelyProbe::info();  // known, though never in the scene

// Runs anew at each `load`. The order of creation matters: a later sibling lies on top, lookups by
// a shared name meet objects in some order, and the probe comes last because it points at labels
// made before it. Many expected outputs in the tests are worked out from the numbers used here.
void buildScene(Engine& e) {
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& cr = canvas.addComponent<UiRect>();
    // This size sets the range that `tap` and `drag-at` accept, 0 to 1080 across and 0 to 1920 up,
    // both ends included.
    cr.size = {kCanvasWidth, kCanvasHeight};

    GameObject& statusObj = uiObject(e, "Status", canvas, {0, 800}, {800, 80});
    Label& status = labelOn(statusObj, "ready");

    GameObject& start = uiObject(e, "StartBtn", canvas, {0, 400}, {300, 120});
    Button& startBtn = start.addComponent<Button>();
    // As large as the button and centred on it, so the centre of StartBtn is also on its caption.
    // Pressing either one has to end in the button's click.
    GameObject& caption = uiObject(e, "Caption", start, {0, 0}, {300, 120});
    labelOn(caption, "开始\n游戏");
    // The click handler outlives this function, so the count is held by a shared pointer that the
    // lambda copies. A reload makes a new count, and the next click says "clicked 1" again.
    auto clicks = std::make_shared<int>(0);
    startBtn.bindInScene([clicks, &e] {
        ++*clicks;
        e.find("Status")->getComponent<Label>()->text = "clicked " + std::to_string(*clicks);
    });

    // The handler writes a text that no test expects, so a click that got past the cover would
    // show up in Status. Lock has the same centre and is larger, 400 by 200 against 300 by 120, so
    // it covers the whole button.
    GameObject& locked = uiObject(e, "LockedBtn", canvas, {0, 100}, {300, 120});
    locked.addComponent<Button>().bindInScene([&e] { e.find("Status")->getComponent<Label>()->text = "LEAK"; });
    uiObject(e, "Lock", canvas, {0, 100}, {400, 200}).addComponent<Panel>();  // later sibling: on top

    // Inactive but present: `exists` answers 1, `shown` answers 0 and `press` refuses it. It also
    // has no label, which the `text` error case depends on.
    GameObject& hidden = uiObject(e, "HiddenBtn", canvas, {0, -200}, {300, 120});
    hidden.addComponent<Button>();
    hidden.setActive(false);

    // The hidden one is created first on purpose. A lookup that simply took the first match would
    // print "hidden one", so `text Dup` shows that an active object is preferred.
    GameObject& dup1 = uiObject(e, "Dup", canvas, {-300, -400}, {100, 100});
    labelOn(dup1, "hidden one");
    dup1.setActive(false);
    labelOn(uiObject(e, "Dup", canvas, {300, -400}, {100, 100}), "shown one");
    labelOn(uiObject(e, "Two Words", canvas, {0, -600}, {100, 100}), "quoted ok");
    uiObject(e, "Bare", canvas, {0, -700}, {100, 100});  // nothing takes pointers here

    // Its centre is at 540 - 300 = 240 and 960 - 800 = 160, so it spans x 90..390 and y 10..310.
    // The scroll view needs some content to move, and Knob serves as that.
    GameObject& stickObj = uiObject(e, "Stick", canvas, {-300, -800}, {300, 300});
    auto& sv = stickObj.addComponent<ScrollView>();
    sv.content = &uiObject(e, "Knob", stickObj, {0, 0}, {100, 100});
    GameObject& stickInfo = uiObject(e, "StickInfo", canvas, {300, -800}, {200, 80});

    // Three objects share a name and a tag, at x 1.5, 2.5 and 3.5. `count Enemy` gives 3, and `pos
    // Enemy` is expected to answer for the first, 1.5 -2. These values are exact as floats, so
    // they print without stray digits.
    for (int i = 0; i < 3; ++i) {
        GameObject& enemy = e.createObject("Enemy");
        enemy.setTag("Enemy");
        enemy.transform().setPosition({1.5f + i, -2, 0});
    }
    // A turned, scaled holder with a bar under it: world values compose.
    GameObject& holder = e.createObject("Holder");
    // With the bar's own values below, the world turn is 90 + 45 = 135 degrees and the world scale
    // is 2 * 0.25 = 0.5 by 3 * 1 = 3. The scale is multiplied axis by axis, and the turn does not
    // mix into it.
    holder.transform().setEulerAngles({0, 0, 90});
    holder.transform().localScale = {2, 3, 1};
    GameObject& bar = e.createObject("Bar", &holder);
    bar.transform().localScale = {0.25f, 1, 1};
    bar.transform().setLocalEulerAngles({0, 0, 45});
    // Two active and one inactive, so `count-named Untagged` must print 2.
    e.createObject("Untagged");
    e.createObject("Untagged");
    e.createObject("Untagged").setActive(false);

    GameObject& framesObj = uiObject(e, "Frames", canvas, {0, 900}, {400, 80});
    auto& probe = e.createObject("Probe").addComponent<ScriptProbe>();
    probe.frames = &labelOn(framesObj, "");
    probe.status = &status;
    probe.stick = &labelOn(stickInfo, "");
    probe.stickView = &sv;
    // Gives the first `log` after a load a known line to print. Tests that look at later log lines
    // run `log` once beforehand to clear this one.
    e.log().info("scene built");
}

// What one script run left behind. The status is 0 when the script ran through, 1 when an `expect`
// did not hold and 2 when a line could not be read or carried out.
struct Outcome {
    int status;
    std::string out, err;
};

// GoogleTest builds a new fixture for each test, so engine and store start empty there. Within one
// test, repeated runs share both: values set by one script are still there for the next, and time
// goes on.
class ScriptTest : public ::testing::Test {
protected:
    // Registers the scene without building it; that happens when a script says `load`. The store
    // is kept in memory, so no test leaves a save file behind.
    ScriptTest() {
        eng::setStore(e, Store::inMemory());
        e.registerScene(kScene, buildScene);
    }
    // Makes a new Script per call, so line numbers start again at 1 even though the engine carries
    // over. The streams are declared before the Script because it writes to them while it runs.
    Outcome run(const std::string& text, ScriptOptions opt = {}) {
        std::istringstream in(text);
        std::ostringstream out, err;
        Script s(e, out, err, std::move(opt));
        int status = s.run(in);
        return {status, out.str(), err.str()};
    }
    // Runs `text` after loading the test scene, expecting success.
    std::string queries(const std::string& text) {
        Outcome r = run(std::string("load ") + kScene + "\n" + text);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }
    Engine e;
};

}  // namespace

// Comments and blank lines print nothing, so 17 script lines give 14 lines of output. The second
// `log` prints "(none)" because the first one took the waiting lines away.
TEST_F(ScriptTest, QueriesPrintOneLineEach) {
    std::string out = queries(
        "# a comment line, then a blank one\n"
        "\n"
        "   # an indented comment\n"
        "text Status\n"
        "text StartBtn\n"  // the caption of a button is its child's label
        "text Dup\n"       // the shown one of two with the same name
        "text \"Two Words\"\n"
        "shown HiddenBtn\n"
        "shown Dup\n"
        "count Enemy\n"
        "count Nobody\n"
        "pos Enemy\n"
        "timescale\n"
        "toasts\n"
        "log\n"
        "log\n"
        "get nothing\n");
    EXPECT_EQ(out,
              "ready\n"
              "开始\\n游戏\n"
              "shown one\n"
              "quoted ok\n"
              "0\n"
              "1\n"
              "3\n"
              "0\n"
              "1.5 -2\n"
              "1\n"
              "(none)\n"
              "scene built\n"
              "(none)\n"
              "absent\n");
}

// The first `log` takes "scene built", so the second holds just what the call added. Entries are
// joined by " | ", and an error gets a prefix while a plain line does not.
TEST_F(ScriptTest, LogJoinsLinesAndMarksErrors) {
    EXPECT_EQ(queries("log\ncall ScriptProbe.logSomething\nlog\nlog\n"),
              "scene built\nsomething | error: bad thing\n(none)\n");
}

// A blocked press prints its answer and the script goes on with status 0. The last Status line is
// the real proof: still "clicked 2", so neither button fired.
TEST_F(ScriptTest, PressGoesThroughTheUi) {
    std::string out = queries(
        "press StartBtn\n"
        "text Status\n"
        "press Caption\n"  // a click on the caption is the button's
        "text Status\n"
        "press LockedBtn\n"
        "text Status\n");
    EXPECT_EQ(out, "clicked 1\nclicked 2\nblocked by Lock\nclicked 2\n");
}

// A press that goes through answers with an empty line, hence the empty value after "=". The
// Status check has to come before that press, which changes the label to "clicked 1".
TEST_F(ScriptTest, ExpectComparesTheQueryLine) {
    Outcome r = run(std::string("load ") + kScene +
                "\n"
                "expect text Status = ready\n"
                "expect press StartBtn =\n"
                "expect press LockedBtn = blocked by Lock\n"
                "expect text \"Two Words\" = quoted ok\n"
                "expect get missing = absent\n"
                "expect toasts = (none)\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");  // an expect prints nothing when it holds
    EXPECT_EQ(r.err, "");
}

// The write to "after" is a marker: if the script went on past the failed line, the key would be
// in the store. Several tests below use the same marker.
TEST_F(ScriptTest, FailedExpectStopsWithExitOne) {
    Outcome r = run(std::string("load ") + kScene +
                "\n"
                "expect count Enemy = 4\n"
                "set-int after 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "line 2: expected 4, got 3\n");
    EXPECT_FALSE(eng::storeOf(e).hasInt("after"));  // nothing after the failure ran
}

// The line is split at the first free-standing "=", so the value here is "ready" = x with its
// quotes, and it differs from the label's bare ready.
TEST_F(ScriptTest, ExpectValueIsTakenVerbatim) {
    // Quotes and "=" after the separator belong to the value.
    Outcome r = run(std::string("load ") + kScene + "\nexpect text Status = \"ready\" = x\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "line 2: expected \"ready\" = x, got ready\n");
}

TEST_F(ScriptTest, TransformsCountsAndAbsence) {
    std::string out = queries(
        "rot Holder\n"
        "rot Bar\n"      // its own turn on top of the holder's
        "rot Enemy\n"
        "scale Holder\n"
        "scale Bar\n"    // world scale: the holder's times its own
        "scale Bar x\n"
        "pos Enemy y\n"
        "exists Enemy\n"
        "exists HiddenBtn\n"  // hidden still exists
        "exists Nobody\n"
        "count-named Untagged\n"  // the hidden one is not counted, as with count
        "count-named Dup\n"
        "count-named Nobody\n");
    // A turn of 90 degrees is stored as a float quaternion; its angle, worked out
    // to the nearest float, is a hair over 90.
    EXPECT_EQ(out, "90.00001\n135\n0\n2 3\n0.5 3\n0.5\n-2\n1\n1\n0\n2\n1\n0\n");
}

// One line of script and how it should end. When the status is 0 the message is not looked at,
// since the error output must then be empty.
struct CompareCase {
    const char* line;  // an expect on the test scene
    int status;        // 0: held, 1: failed
    const char* err;   // the failure line without its "line 2: "
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// CompareCase. Listings and failures then show the script line instead of raw bytes.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.line; }

class ScriptCompareTest : public ScriptTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(ScriptCompareTest, ComparesNumbersAsNumbers) {
    const CompareCase& c = GetParam();
    eng::storeOf(e).setInt("coins", 5);
    eng::storeOf(e).setFloat("speed", 0.5f);
    Outcome r = run(std::string("load ") + kScene + "\n" + c.line + "\n");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.status == 0 ? std::string() : "line 2: " + std::string(c.err) + "\n");
}

// With several numbers an ordering must hold for each pair: 1.5 -2 is above 1 -3, but not above 1
// -2, because -2 is not above -2. "!=" falls back to text when one side is no number or the counts
// differ. The ordering signs have no such fallback and end with status 2, as the error cases
// further down show.
INSTANTIATE_TEST_SUITE_P(
    Compare, ScriptCompareTest,
    ::testing::Values(
        CompareCase{"expect count Enemy > 2", 0, ""},
        CompareCase{"expect count Enemy > 3", 1, "expected > 3, got 3"},
        CompareCase{"expect count Enemy >= 3", 0, ""},
        CompareCase{"expect count Enemy < 3", 1, "expected < 3, got 3"},
        CompareCase{"expect count Enemy <= 3", 0, ""},
        CompareCase{"expect count Enemy != 3.0", 1, "expected != 3.0, got 3"},  // the same number
        CompareCase{"expect count Enemy != 4", 0, ""},
        CompareCase{"expect count Enemy = 3.0", 1, "expected 3.0, got 3"},  // = keeps to the text
        CompareCase{"expect count Enemy > 10", 1, "expected > 10, got 3"},   // not as text: "3" > "10"
        CompareCase{"expect get coins > 4", 0, ""},                         // a get line's number
        CompareCase{"expect get coins < int 5", 1, "expected < int 5, got int 5"},
        CompareCase{"expect get speed < 1", 0, ""},
        CompareCase{"expect get speed > 0.5", 1, "expected > 0.5, got float 0.5"},
        CompareCase{"expect get nothing != int 0", 0, ""},  // text: absent is no number
        CompareCase{"expect pos Enemy >= 1.5 -2", 0, ""},   // each coordinate
        CompareCase{"expect pos Enemy > 1 -3", 0, ""},
        CompareCase{"expect pos Enemy > 1 -2", 1, "expected > 1 -2, got 1.5 -2"},
        CompareCase{"expect pos Enemy != 1.5 -2", 1, "expected != 1.5 -2, got 1.5 -2"},
        CompareCase{"expect pos Enemy != 1.5", 0, ""},  // not the same count: text
        CompareCase{"expect pos Enemy x < 2", 0, ""},
        CompareCase{"expect text Status != ready", 1, "expected != ready, got ready"},
        CompareCase{"expect text Status != Ready", 0, ""},
        CompareCase{"expect text Frames != 0", 0, ""},  // empty text is no number
        CompareCase{"expect exists Nobody < 1", 0, ""},
        CompareCase{"expect rot Holder > 89.9", 0, ""},
        CompareCase{"expect scale Bar < 1 4", 0, ""},
        CompareCase{"expect text Status != \"ready\"", 0, ""},  // the value is verbatim, quotes too
        CompareCase{"expect count \"<\" = 0", 0, ""}));          // a quoted word is no comparison

// A tap that hits nothing prints nothing and is no error, unlike `press`. LockedBtn's centre is at
// 960 + 100 = 1060. The two last taps are the far corners of the canvas, which still count as on
// it, so the five output lines come from the five `text` queries.
TEST_F(ScriptTest, TapGoesThroughTheUiAtACanvasPoint) {
    // StartBtn spans x 390..690, y 1300..1420; LockedBtn lies under Lock.
    std::string out = queries(
        "tap 540 1360\n"
        "text Status\n"
        "tap 390 1300\n"  // its corner is still on it
        "text Status\n"
        "tap 389 1360\n"  // just beside it: a miss
        "text Status\n"
        "tap 540 1060\n"  // on the locked button, under its cover
        "text Status\n"
        "tap 0 0\n"
        "tap 1080 1920\n"
        "text Status\n");
    EXPECT_EQ(out, "clicked 1\nclicked 2\nclicked 2\nclicked 2\nclicked 2\n");
}

// The second drag starts at x 395, five past the stick's edge, and ends at 295, inside it. It
// stays "still" because the object under the starting point gets the drag. Each drag is released
// before the next begins, since a second one while the first is held is an error.
TEST_F(ScriptTest, DragAtStartsWherePointed) {
    // The stick spans x 90..390, y 10..310.
    std::string out = queries(
        "drag-at 100 20 50 0\n"
        "call ScriptProbe.showStick\n"
        "text StickInfo\n"
        "release\n"
        "drag-at 395 160 -100 0\n"  // beside it, dragged over it: not the stick's
        "call ScriptProbe.showStick\n"
        "text StickInfo\n"
        "release\n"
        "tap 540 1360\n"  // a tap ends no drag and is no drag
        "text Status\n");
    EXPECT_EQ(out, "dragging\nstill\nclicked 1\n");
}

// The search starts at size - 2 to step over the final newline and find the one before the last
// line. That splits the output into the fixed part and the roll, whose value is not known in
// advance. Sixty frames of 1/60 move the clock from 1704067200 to 1704067201, and the load adds
// nothing.
TEST_F(ScriptTest, LoadKeepsTimeAndRandomAndRestartsTheScene) {
    std::string out = queries(
        "seed 9\n"
        "frames 60\n"
        "call ScriptProbe.showClock\n"
        "text Status\n"
        "load " + std::string(kScene) + "\n"
        "text Frames\n"       // a new scene: its own counters
        "text Status\n"
        "call ScriptProbe.showClock\n"  // the clock went on
        "text Status\n"
        "call ScriptProbe.roll\n"
        "text Status\n");
    // Runs on the same engine, where `seed 9` sets the generator back. Equal rolls show that
    // neither the 60 frames nor the reload took a draw.
    std::string fresh = queries("seed 9\ncall ScriptProbe.roll\ntext Status\n");
    EXPECT_EQ(out.substr(0, out.rfind('\n', out.size() - 2) + 1), "1704067201\n\nready\n1704067201\n");
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), fresh);  // nothing rolled before: the same draw
    EXPECT_NEAR(e.time().unscaledTime, 1.0, 1e-6);  // the run's time kept counting
}

// One key may hold an int and a float at once, and `get both` then answers with the int. The low
// value is the smallest 32-bit int. The second script sees the first one's store, so "absent"
// there is the work of `delete-all`.
TEST_F(ScriptTest, StoreCommands) {
    std::string out = queries(
        "set-int coins 5\n"
        "set-float speed 0.1\n"
        "set-int both 7\n"
        "set-float both 2.5\n"
        "set-int low -2147483648\n"
        "get coins\n"
        "get speed\n"
        "get both\n"
        "get low\n"
        "get none\n");
    EXPECT_EQ(out, "int 5\nfloat 0.1\nint 7\nint -2147483648\nabsent\n");
    EXPECT_FALSE(eng::storeOf(e).dirty());  // each write was committed at once
    EXPECT_EQ(queries("delete-all\nget coins\nget speed\n"), "absent\nabsent\n");
    EXPECT_FALSE(eng::storeOf(e).dirty());
}

// The label counts updates: 10, then 60 more is 70. A second in steps of 0.3 needs 3.33 frames,
// rounded up to 4, giving 74, and two more make 76. Zero frames or zero seconds run no update.
TEST_F(ScriptTest, FramesSecondsAndTimeScale) {
    std::string out = queries(
        "frames 10\n"
        "text Frames\n"
        "seconds 1\n"        // 60 frames of 1/60
        "text Frames\n"
        "seconds 1 0.3\n"    // 4 frames of 0.3 cover the second
        "text Frames\n"
        "frames 2 0.5\n"
        "text Frames\n"
        "frames 0\n"
        "seconds 0\n"
        "text Frames\n"
        "call ScriptProbe.slowDown\n"
        "timescale\n");
    EXPECT_EQ(out, "10\n70\n74\n76\n76\n0.5\n");
}

// The first script runs no frame, so it reads the starting value. In the second, `clock 1000` sets
// the time and two seconds of frames take it to 1002.
TEST_F(ScriptTest, ClockStartsFixedAndAdvancesWithFrames) {
    EXPECT_EQ(queries("call ScriptProbe.showClock\ntext Status\n"), "1704067200\n");
    EXPECT_EQ(queries("clock 1000\nseconds 2\ncall ScriptProbe.showClock\ntext Status\n"), "1002\n");
}

// Both runs share one engine, so equal output means `seed` resets the generator fully. For seed 43
// the comparison is with the first line of the earlier output, because that script rolls once and
// the other twice.
TEST_F(ScriptTest, SameSeedSameOutput) {
    const std::string script = "seed 42\ncall ScriptProbe.roll\ntext Status\nframes 5\ncall ScriptProbe.roll\ntext Status\n";
    std::string a = queries(script);
    std::string b = queries(script);
    EXPECT_EQ(a, b);
    EXPECT_NE(queries("seed 43\ncall ScriptProbe.roll\ntext Status\n"), a.substr(0, a.find('\n') + 1));
}

// Asking for the toasts does not remove them, as the same answer a frame later shows. They go with
// time: 2.5 seconds is past their two.
TEST_F(ScriptTest, ToastsOldestFirstUntilTheyGo) {
    std::string out = queries(
        "call ScriptProbe.toast\n"
        "call ScriptProbe.toast\n"
        "toasts\n"
        "frames 1\n"
        "toasts\n"
        "seconds 2.5\n"  // a toast lives two seconds
        "toasts\n");
    EXPECT_EQ(out, "first | second\\nline\nfirst | second\\nline\n(none)\n");
}

// The quit hook writes to the store, so a clean store afterwards means the commit came after the
// hook. Commands after `quit` are an error, but comments and blank lines are not.
TEST_F(ScriptTest, PauseResumeAndQuit) {
    Outcome r = run(std::string("load ") + kScene +
                "\n"
                "pause\n"
                "text Status\n"
                "resume\n"
                "text Status\n"
                "quit\n"
                "# comments and blank lines may follow quit\n"
                "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "paused\nresumed\n");
    EXPECT_TRUE(e.quitting());
    EXPECT_EQ(eng::storeOf(e).getInt("quitHookRan", 0), 1);
    EXPECT_FALSE(eng::storeOf(e).dirty());  // quit committed the store
}

// The drag is held across script lines and frames until `release`, so a script can let the game
// run while the stick is held.
TEST_F(ScriptTest, DragHoldsUntilRelease) {
    std::string out = queries(
        "drag Stick 100 0\n"
        "call ScriptProbe.showStick\n"
        "text StickInfo\n"
        "frames 3\n"
        "call ScriptProbe.showStick\n"
        "text StickInfo\n"
        "release\n"
        "call ScriptProbe.showStick\n"
        "text StickInfo\n");
    EXPECT_EQ(out, "dragging\ndragging\nstill\n");
}

TEST_F(ScriptTest, ScriptRunsInPartsKeepLineNumbers) {
    std::istringstream first(std::string("load ") + kScene + "\ntext Status\n");
    std::istringstream second("jump\n");
    std::ostringstream out, err;
    Script s(e, out, err);
    EXPECT_EQ(s.run(first), 0);
    EXPECT_EQ(s.run(second), 2);
    EXPECT_EQ(err.str(), "line 3: unknown command jump\n");
}

// If the carriage return stayed on the line, the first command would look for a name ending in it
// and the second would compare against a value ending in it.
TEST_F(ScriptTest, CrlfLinesAreRead) {
    EXPECT_EQ(queries("text Status\r\nexpect count Enemy = 3\r\n"), "ready\n");
}

// The length limit holds for comments too, and a refused line ends the run with status 2. The 50
// million characters carry no line break, so the reader is given a huge line and must still answer
// with the plain message.
TEST_F(ScriptTest, HostileInputIsRefusedAtItsLine) {
    const struct {
        std::string script;
        const char* err;
    } cases[] = {
        {std::string("set-int a 1\nget jin\0zz\nset-int after 1\n", 32), "line 2: the line holds a NUL byte"},
        {std::string(1, '\0'), "line 1: the line holds a NUL byte"},
        {"# " + std::string(5000, 'x') + "\nset-int after 1\n", "line 1: the line is longer than 4096 characters"},
        {"set-int a 1\n" + std::string(50'000'000, 'y'), "line 2: the line is longer than 4096 characters"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string(c.err) + "\n");
        EXPECT_FALSE(eng::storeOf(e).hasInt("after")) << c.err;
    }
    // The longest line allowed is read whole.
    EXPECT_EQ(run("#" + std::string(4095, ' ') + "\nset-int after 1\n").status, 0);
    // This has to come after the loop: the run above writes "after" into the same store, where the
    // loop expects it to be absent. That script's first line is "#" plus 4095 spaces, exactly 4096
    // characters.
    EXPECT_TRUE(eng::storeOf(e).hasInt("after"));

    // An endless stream without a line break. The run can end only if the reader notices the NUL
    // while reading, not after a whole line has come in.
    std::ifstream zero("/dev/zero", std::ios::binary);
    ASSERT_TRUE(zero);
    std::ostringstream out, err;
    Script s(e, out, err);
    EXPECT_EQ(s.run(zero), 2);
    EXPECT_EQ(err.str(), "line 1: the line holds a NUL byte\n");
}

// Any old file is removed first, so a picture found afterwards was written by this run. The odd
// little size differs from the canvas, which shows that the options decide it.
TEST_F(ScriptTest, ScreenshotWritesAPngOfTheOptionSize) {
    const std::string path = ::testing::TempDir() + "script-shot.png";
    std::remove(path.c_str());
    ScriptOptions opt;
    opt.shotWidth = 54;
    opt.shotHeight = 96;
    Outcome r = run(std::string("load ") + kScene + "\nscreenshot " + path + "\n", opt);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream f(path, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The header fields read below end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of
    // chunk type, then width at 16 and height at 20.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG stores numbers with the high byte first, so the bytes 0, 0, 0, 54 give 54. The cast to
    // unsigned char keeps bytes of 128 and above from turning negative and spoiling the other
    // bits.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    EXPECT_EQ(be32(16), 54u);
    EXPECT_EQ(be32(20), 96u);
    std::remove(path.c_str());

    opt.fontPath = "/nonexistent/font.ttf";  // a font asked for by name must work
    Outcome bad = run("screenshot " + path + "\n", opt);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("line 1: screenshot: cannot use the font", 0), 0u) << bad.err;
}

// The script may hold more than one line, and the message carries its line number in full.
struct ErrorCase {
    const char* script;  // runs after `load` on line 1
    const char* err;
};

// Names the case by its script, on one line (test listings show it).
void PrintTo(const ErrorCase& c, std::ostream* os) {
    // A two-line case such as `quit` and `text Status` is shown as "quit; text Status".
    for (const char* p = c.script; *p; ++p) *os << (*p == '\n' ? std::string("; ") : std::string(1, *p));
}

class ScriptErrorTest : public ScriptTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ScriptErrorTest, ExitsTwoWithTheLine) {
    Outcome r = run(std::string("load ") + kScene + "\n# comment\n" + GetParam().script + "\nset-int after 1\n");
    EXPECT_EQ(r.status, 2) << GetParam().script;
    EXPECT_EQ(r.err, std::string(GetParam().err) + "\n");
    EXPECT_FALSE(eng::storeOf(e).hasInt("after")) << "the script went on after an error";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptErrorTest,
    ::testing::Values(
        ErrorCase{"jump 3", "line 3: unknown command jump"},
        ErrorCase{"text Nobody", "line 3: text: no object named Nobody"},
        ErrorCase{"text HiddenBtn", "line 3: text: HiddenBtn has no label"},
        ErrorCase{"pos Nobody", "line 3: pos: no object named Nobody"},
        ErrorCase{"press Nobody", "line 3: press: no object named Nobody"},
        ErrorCase{"press HiddenBtn", "line 3: press: HiddenBtn is not shown"},
        ErrorCase{"press Bare", "line 3: press: nothing at the centre of Bare takes the click"},
        ErrorCase{"press Enemy", "line 3: press: Enemy is not a UI element"},
        ErrorCase{"call Nope.bump", "line 3: call: unknown class Nope (no live component has it)"},
        ErrorCase{"call ScriptProbe.nope", "line 3: call: class ScriptProbe has no method nope"},
        ErrorCase{"call LonelyProbe.ping", "line 3: call: no live component of class LonelyProbe"},
        ErrorCase{"call ScriptProbe", "line 3: call: expected CLASS.METHOD, got ScriptProbe"},
        ErrorCase{"frames 1x", "line 3: frames: frame count must be a whole number, 0 or more: 1x"},
        ErrorCase{"frames -1", "line 3: frames: frame count must be a whole number, 0 or more: -1"},
        ErrorCase{"frames 2 fast", "line 3: frames: frame time is not a number: fast"},
        ErrorCase{"seconds 1 0", "line 3: seconds: frame time must be above 0: 0"},
        ErrorCase{"seconds nan", "line 3: seconds: seconds must be a number, 0 or more: nan"},
        ErrorCase{"set-int k 2147483648", "line 3: set-int: not a 32-bit whole number: 2147483648"},
        ErrorCase{"set-int k +1", "line 3: set-int: not a 32-bit whole number: +1"},
        ErrorCase{"set-float k inf", "line 3: set-float: not a finite float: inf"},
        ErrorCase{"set-float k 1e39", "line 3: set-float: not a finite float: 1e39"},
        ErrorCase{"seed -1", "line 3: seed: seed must be a whole number from 0 to 4294967295: -1"},
        ErrorCase{"clock soon", "line 3: clock: not a number of Unix seconds: soon"},
        ErrorCase{"text", "line 3: text: usage: text NAME"},
        ErrorCase{"frames 1 2 3", "line 3: frames: usage: frames N [DT]"},
        ErrorCase{"text \"Two Words", "line 3: a quoted word has no closing quote"},
        ErrorCase{"text \"Two\"Words", "line 3: a closing quote must end the word"},
        ErrorCase{"expect text Status", "line 3: usage: expect QUERY ... = VALUE (or != < <= > >=)"},
        ErrorCase{"expect != 3", "line 3: expect: no query before !="},
        ErrorCase{"expect text Status < 3", "line 3: expect: < compares numbers, got ready and 3"},
        ErrorCase{"expect get nothing >= 0", "line 3: expect: >= compares numbers, got absent and 0"},
        ErrorCase{"expect pos Enemy > 1", "line 3: expect: > compares numbers, got 1.5 -2 and 1"},
        ErrorCase{"expect count Enemy <= many", "line 3: expect: <= compares numbers, got 3 and many"},
        ErrorCase{"rot Nobody", "line 3: rot: no object named Nobody"},
        ErrorCase{"scale Nobody", "line 3: scale: no object named Nobody"},
        ErrorCase{"scale Bar z", "line 3: scale: axis must be x or y: z"},
        ErrorCase{"pos Enemy 1", "line 3: pos: axis must be x or y: 1"},
        ErrorCase{"exists", "line 3: exists: usage: exists NAME"},
        ErrorCase{"count-named", "line 3: count-named: usage: count-named NAME"},
        ErrorCase{"tap 1", "line 3: tap: usage: tap X Y"},
        ErrorCase{"tap left 5", "line 3: tap: not a number: left"},
        ErrorCase{"tap 540 nan", "line 3: tap: not a number: nan"},
        ErrorCase{"tap -1 5", "line 3: tap: -1 5 is off the canvas (0 to 1080, 0 to 1920)"},
        ErrorCase{"tap 540 1920.5", "line 3: tap: 540 1920.5 is off the canvas (0 to 1080, 0 to 1920)"},
        ErrorCase{"drag-at 10 10 5", "line 3: drag-at: usage: drag-at X Y DX DY"},
        ErrorCase{"drag-at 1081 10 0 0", "line 3: drag-at: 1081 10 is off the canvas (0 to 1080, 0 to 1920)"},
        ErrorCase{"drag-at 10 10 far 0", "line 3: drag-at: not a number: far"},
        ErrorCase{"drag-at 10 10 0 0\ndrag-at 20 20 0 0", "line 4: drag-at: a drag is already held; release it first"},
        ErrorCase{"drag Stick 0 0\ndrag-at 20 20 0 0", "line 4: drag-at: a drag is already held; release it first"},
        ErrorCase{"expect = ready", "line 3: expect: no query before ="},
        ErrorCase{"expect frames 1 = x", "line 3: expect: frames is not a query"},
        ErrorCase{"expect text Nobody = x", "line 3: text: no object named Nobody"},
        ErrorCase{"release", "line 3: release: no drag is held"},
        ErrorCase{"load", "line 3: load: no scene named YouXijiemian"},
        ErrorCase{"load Elsewhere", "line 3: load: no scene named Elsewhere"},
        ErrorCase{"net maybe", "line 3: net: net takes ok, offline or http-error, not maybe"},
        ErrorCase{"ads manual", "line 3: ads: this run has no scripted advertising network"},
        ErrorCase{"ads sometimes", "line 3: ads: ads takes auto, manual or off, not sometimes"},
        ErrorCase{"ad reward", "line 3: ad: this run has no scripted advertising network"},
        ErrorCase{"ad twice", "line 3: ad: ad takes reward, close, skip or error, not twice"},
        ErrorCase{"quit\ntext Status", "line 4: nothing may follow quit (text)"}));
