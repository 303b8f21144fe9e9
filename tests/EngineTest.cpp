// The engine's lifecycle, destruction, time and scheduling rules, on small
// scenes of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace eng;

namespace {

// Points at the running test's list so that components made deep inside the engine can reach it.
// It is null between tests, and record then drops what it is given.
std::vector<std::string>* g_events = nullptr;

void record(const std::string& what) {
    if (g_events) g_events->push_back(what);
}

// Records every lifecycle hook it receives, tagged with its object's name.
class Recorder : public Component {
public:
    // updates counts every call, but only the first is written to the events. Expected lists
    // therefore do not depend on how many frames a test runs, while the counters still show
    // whether updates go on.
    int updates = 0, fixedUpdates = 0, bumps = 0;
    void onCreate() override { record("create " + gameObject().name()); }
    void onStart() override { record("start " + gameObject().name()); }
    void onUpdate() override {
        if (updates++ == 0) record("update " + gameObject().name());
    }
    void onFixedUpdate() override { ++fixedUpdates; }
    void onDestroy() override { record("destroy " + gameObject().name()); }
    void onQuit() override { record("quit " + gameObject().name()); }
    void bump() {
        ++bumps;
        record("bump " + gameObject().name());
    }
    const ClassInfo& classInfo() const override {
        // The table ties the text "bump" to the method, which is how invoke finds it by name.
        // Built once, on first use, and shared by all recorders; ClassInfo::byName finds the same
        // entry later.
        static const ClassInfo info = eng::classInfo<Recorder>("Recorder", {{"bump", &Recorder::bump}});
        return info;
    }
};

// Records itself as the newest instance when created, as the game's classes do.
class Newest : public Component {
public:
    static LiveInstance<Newest> newest;
    void onCreate() override { newest = this; }
};
LiveInstance<Newest> Newest::newest;

// Never records itself: its live instance is only ever found through the engine.
class Unrecorded : public Component {
public:
    static LiveInstance<Unrecorded> live;
};
LiveInstance<Unrecorded> Unrecorded::live;

long countOf(const std::vector<std::string>& events, const std::string& what) {
    return std::count(events.begin(), events.end(), what);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) e.runFrame(dt);
    }
    // Declared before the engine, so it is destroyed after it. TearDown has by then set the
    // pointer to null, so hooks that run while the engine is taken down record nothing.
    std::vector<std::string> events;
    Engine e;
};

}  // namespace

TEST_F(EngineTest, SceneCreatesEverythingBeforeAnyStart) {
    e.registerScene("s", [](Engine& en) {
        for (const char* n : {"a", "b", "c"}) en.createObject(n).addComponent<Recorder>();
        // Made last, although it hangs under the first object: the expected order is that of
        // creation, not that of the tree.
        en.createObject("child", en.find("a")).addComponent<Recorder>();
    });
    ASSERT_TRUE(e.loadSceneNow("s"));
    // The starts are already in the list although no frame has run: loading creates every object,
    // then starts them all. A start hook may therefore look up any object of its scene.
    std::vector<std::string> expected = {"create a", "create b", "create c", "create child",
                                         "start a",  "start b",  "start c",  "start child"};
    EXPECT_EQ(events, expected);
    frames(1);
    EXPECT_EQ(events.back(), "update child");
}

TEST_F(EngineTest, CopyIsCreatedInsideTheCallAndStartedBeforeItsFirstUpdate) {
    Template t("enemy", [](GameObject& root) {
        root.addComponent<Newest>();
        root.addComponent<Recorder>();
    });
    GameObject& copy = e.instantiate(t, {10, 20, 0});
    // The copy's create hook ran inside instantiate, so a caller can use the newest instance on
    // the very next line. Its start hook has not run yet, as the event list shows.
    EXPECT_EQ(Newest::newest.get(), copy.getComponent<Newest>());
    EXPECT_EQ(copy.name(), "enemy");
    EXPECT_EQ(copy.transform().position(), (Vec3{10, 20, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"create enemy"}));
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"create enemy", "start enemy", "update enemy"}));
}

TEST_F(EngineTest, HiddenObjectRunsNoHooksUntilShown) {
    GameObject& parent = e.createObject("panel");
    // Hidden before the child is made, so the recorder is added under a hidden parent and even its
    // create hook has to wait.
    parent.setActive(false);
    GameObject& child = e.createObject("label", &parent);
    auto& rec = child.addComponent<Recorder>();
    frames(3);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(e.find("label"), nullptr);
    EXPECT_EQ(e.findIncludingHidden("label"), &child);

    // Showing the parent runs the held-back create hook at once, within the call. Start and the
    // first update follow in the next frame.
    parent.setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"create label"}));
    frames(1);
    EXPECT_EQ(rec.updates, 1);
    parent.setActive(false);
    frames(2);
    EXPECT_EQ(rec.updates, 1);
}

TEST_F(EngineTest, DelayedCallsStandStillWhileHidden) {
    GameObject& o = e.createObject("o");
    auto& rec = o.addComponent<Recorder>();
    // Half a second is 30 frames. 15 pass before hiding and the 120 hidden ones do not count, so
    // 15 remain. 14 more must not trigger the call; 3 after that cover the last one with room for
    // rounding.
    rec.invoke("bump", 0.5f);
    frames(15);  // 0.25 s
    o.setActive(false);
    frames(120);
    EXPECT_EQ(rec.bumps, 0);
    o.setActive(true);
    frames(14);
    EXPECT_EQ(rec.bumps, 0);
    frames(3);
    EXPECT_EQ(rec.bumps, 1);
    // The call is made once; another second must not bring a second one.
    frames(60);
    EXPECT_EQ(rec.bumps, 1);
}

TEST_F(EngineTest, DelayedCallByUnknownNameIsLoggedNotCalled) {
    auto& rec = e.createObject("o").addComponent<Recorder>();
    rec.invoke("nosuch", 0.1f);
    // Well past the 0.1 s delay, so the call came due. The missing name is looked up and logged,
    // and the run goes on.
    frames(30);
    EXPECT_EQ(rec.bumps, 0);
    EXPECT_TRUE(e.log().contains("nosuch"));
}

TEST_F(EngineTest, PendingCallDiesWithItsObject) {
    GameObject& doomed = e.createObject("doomed");
    doomed.addComponent<Recorder>().invoke("bump", 0.2f);
    // A control: the same call on an object that stays must fire, or the two zero counts would
    // prove nothing.
    e.createObject("kept").addComponent<Recorder>().invoke("bump", 0.2f);
    e.destroy(doomed);
    // The doomed object is freed only at the end of a frame. The successor has to be made after
    // that to take over its slots.
    frames(1);
    // The freed slots go to the next object made: the call must not follow them.
    e.createObject("successor").addComponent<Recorder>();
    frames(60);
    EXPECT_EQ(countOf(events, "bump doomed"), 0);
    EXPECT_EQ(countOf(events, "bump successor"), 0);
    EXPECT_EQ(countOf(events, "bump kept"), 1);
}

// Two delays asked for on the same object and the time it should go. A later, longer request must
// not put off an earlier one, nor an earlier, longer one hold up a shorter. With a delay of 0 the
// object goes at the end of the first frame, here 0.01 s.
struct DestroyCase {
    float first, second, expected;
};
class EarliestDestroy : public EngineTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(EarliestDestroy, EarliestRequestWins) {
    DestroyCase c = GetParam();
    GameObject& o = e.createObject("shell");
    ObjectRef ref(&o);
    e.destroy(o, c.first);
    e.destroy(o, c.second);
    double t = 0;
    // The limit of 5 s ends the loop if the object does not go. Time is counted in whole frames of
    // 0.01, so the tolerance allows one frame and a half.
    while (ref && t < 5) {
        e.runFrame(0.01f);
        t += 0.01;
    }
    EXPECT_NEAR(t, c.expected, 0.015);
}
INSTANTIATE_TEST_SUITE_P(Delays, EarliestDestroy,
                         ::testing::Values(DestroyCase{1.0f, 0.5f, 0.5f}, DestroyCase{0.5f, 1.0f, 0.5f},
                                           DestroyCase{0.3f, 0.0f, 0.01f}));

TEST_F(EngineTest, DestroyedObjectAndItsChildrenReadEmptyAfterTheFrame) {
    GameObject& root = e.createObject("root");
    GameObject& kid = e.createObject("kid", &root);
    kid.addComponent<Recorder>();
    Ref<Recorder> comp(kid.getComponent<Recorder>());
    ObjectRef r(&root), k(&kid);
    e.destroy(root);
    EXPECT_TRUE(r);  // still there until the end of the frame
    // Searches leave out an object as soon as it is marked, while handles already held go on
    // working until the frame ends.
    EXPECT_EQ(e.find("root"), nullptr);
    frames(1);
    EXPECT_FALSE(r);
    EXPECT_FALSE(k);
    EXPECT_FALSE(comp);
    EXPECT_EQ(events.back(), "destroy kid");
    // A new object in the freed slot is not reached through the old handle.
    e.createObject("new");
    // The new object may sit where the old one was, so a handle has to tell apart successive users
    // of a slot and not just remember the place.
    EXPECT_FALSE(r);
}

TEST_F(EngineTest, TimeScaleZeroStopsScaledTimeButNotUnscaled) {
    GameObject& o = e.createObject("o");
    auto& rec = o.addComponent<Recorder>();
    rec.invoke("bump", 0.1f);
    GameObject& shell = e.createObject("shell");
    ObjectRef ref(&shell);
    // Delayed destruction runs on scaled time like delayed calls: 120 frames without it leave the
    // object alive, and the 30 frames afterwards, half a second, are enough for both delays.
    e.destroy(shell, 0.2f);
    e.time().timeScale = 0;
    frames(120);
    EXPECT_EQ(rec.fixedUpdates, 0);
    EXPECT_EQ(rec.bumps, 0);
    EXPECT_TRUE(ref);
    EXPECT_FLOAT_EQ(e.time().deltaTime, 0);
    // The unscaled clock has gone on for 120 frames of 1/60 s. Anything that must move while the
    // game is paused has to use it.
    EXPECT_NEAR(e.time().unscaledTime, 2.0, 1e-4);
    e.time().timeScale = 1;
    frames(30);
    EXPECT_EQ(rec.bumps, 1);
    EXPECT_FALSE(ref);
}

// A hold stops scaled time as a time scale of 0 does, and a time scale set
// while it holds (a handler restoring the game's speed) waits until it lifts.
TEST_F(EngineTest, HeldTimeStandsStillWhateverTheTimeScale) {
    GameObject& o = e.createObject("o");
    auto& rec = o.addComponent<Recorder>();
    rec.invoke("bump", 0.1f);
    // One ordinary frame gives values other than zero to compare with, so the checks show that
    // time stood still and not that it had not begun.
    frames(1);
    const int steps = rec.fixedUpdates;
    const double scaled = e.time().time;
    e.time().held = true;
    e.time().timeScale = 2;
    frames(120);
    EXPECT_EQ(rec.fixedUpdates, steps);
    EXPECT_EQ(rec.bumps, 0);
    EXPECT_EQ(e.time().time, scaled);
    EXPECT_FLOAT_EQ(e.time().deltaTime, 0);
    EXPECT_FLOAT_EQ(e.time().unscaledDeltaTime, 1.0f / 60);
    e.time().held = false;
    // At the scale of 2 set during the hold, six frames make 0.2 s of scaled time, which is more
    // than the rest of the 0.1 s delay.
    frames(6);
    EXPECT_EQ(rec.bumps, 1);
    EXPECT_NEAR(e.time().time - scaled, 0.2, 1e-4) << "the scale set meanwhile holds from here";
}

// The expected steps are the total time divided by the step of 0.02 s, as the remainder of one
// frame carries over to the next. One second in frames of 0.01 gives 50. Four frames of 0.5 s
// would owe 25 steps each, but the cap of 5 leaves 20.
struct StepCase {
    float dt;
    int frames;
    int expectedSteps;
};
class FixedSteps : public EngineTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedSteps, StepsFollowAccumulatedTime) {
    StepCase c = GetParam();
    auto& rec = e.createObject("o").addComponent<Recorder>();
    frames(c.frames, c.dt);
    EXPECT_EQ(rec.fixedUpdates, c.expectedSteps);
}
INSTANTIATE_TEST_SUITE_P(FrameTimes, FixedSteps,
                         ::testing::Values(StepCase{1.0f / 60, 60, 50},  // 1 s of 60 Hz frames
                                           StepCase{0.02f, 50, 50},      // one step a frame
                                           StepCase{0.05f, 20, 50},      // two or three a frame
                                           StepCase{0.01f, 100, 50},     // every other frame
                                           StepCase{0.5f, 4, 20}));      // capped at 5 a frame

TEST_F(EngineTest, FixedStepSeesTheStepAsDeltaTime) {
    struct Probe : Component {
        float seen = -1;
        void onFixedUpdate() override { seen = engine().time().deltaTime; }
    };
    auto& p = e.createObject("p").addComponent<Probe>();
    // Two steps fall into this frame and both see 0.02 as deltaTime. Afterwards the frame's own
    // 0.05 is back, so the updates that follow do not see the step's length.
    e.runFrame(0.05f);
    EXPECT_FLOAT_EQ(p.seen, 0.02f);
    EXPECT_FLOAT_EQ(e.time().deltaTime, 0.05f);
}

// A capped frame drops its backlog but keeps the part of a step it had
// begun: that part counts towards the next frame's step. The times are
// exact in binary so the steps fall on the sums themselves.
TEST_F(EngineTest, ACappedFrameKeepsOnlyThePartOfAStep) {
    auto& rec = e.createObject("o").addComponent<Recorder>();
    e.time().fixedDeltaTime = 0.25f;
    e.time().maxFixedStepsPerFrame = 2;
    // 1.125 holds four steps of 0.25 and a remainder of 0.125. Two steps run, two are dropped and
    // 0.125 stays. Adding 0.0625 makes 0.1875, too little for a step; a second 0.0625 makes
    // exactly 0.25, which runs one and empties the accumulator.
    e.runFrame(1.125f);  // four and a half steps due, two run
    EXPECT_EQ(rec.fixedUpdates, 2);
    EXPECT_DOUBLE_EQ(e.time().fixedAccumulator, 0.125);
    e.runFrame(0.0625f);
    EXPECT_EQ(rec.fixedUpdates, 2) << "the dropped backlog must not come back";
    EXPECT_DOUBLE_EQ(e.time().fixedAccumulator, 0.1875);
    e.runFrame(0.0625f);
    EXPECT_EQ(rec.fixedUpdates, 3) << "the kept part of a step completes it";
    EXPECT_DOUBLE_EQ(e.time().fixedAccumulator, 0.0);
}

namespace {
// A routine with one wait of each kind. It adds a word after every wait, so the last word tells
// how far it has come.
class Waiter : public Component {
public:
    std::vector<std::string> steps;
    bool flag = false;
    std::shared_ptr<AsyncOp> op;
    Routine run() {
        steps.push_back("begin");
        co_await nextFrame();
        steps.push_back("frame");
        co_await seconds(0.5);
        steps.push_back("seconds");
        // The predicate reads the component through this, so it may only be asked while the
        // component lives; the engine has to drop the routine along with its object.
        co_await until([this] { return flag; });
        steps.push_back("until");
        co_await op;
        steps.push_back("async");
    }
    // Throws after its first wait, so the exception comes up when a frame resumes the routine and
    // not inside startRoutine, where the caller could catch it.
    Routine failing() {
        co_await nextFrame();
        throw std::runtime_error("boom");
    }
};
}  // namespace

TEST_F(EngineTest, RoutineWaitsFrameSecondsPredicateAndAsyncWork) {
    auto& w = e.createObject("w").addComponent<Waiter>();
    // Set before the routine starts and shared with the worker thread, so the operation stays
    // alive for as long as either of them needs it.
    w.op = std::make_shared<AsyncOp>();
    w.startRoutine(w.run());
    EXPECT_EQ(w.steps, (std::vector<std::string>{"begin"}));  // ran up to its first wait
    frames(1);
    EXPECT_EQ(w.steps.back(), "frame");
    // 20 frames are a third of a second, short of the 0.5 s wait; the 15 that follow bring it to
    // 0.58 s.
    frames(20);
    EXPECT_EQ(w.steps.back(), "frame");
    frames(15);
    EXPECT_EQ(w.steps.back(), "seconds");
    // A predicate that stays false holds the routine however many frames pass.
    frames(5);
    EXPECT_EQ(w.steps.back(), "seconds");
    w.flag = true;
    frames(1);
    EXPECT_EQ(w.steps.back(), "until");
    // The thread takes its own copy of the shared pointer and only sets the done mark. Joining it
    // first makes sure the next frame sees the mark; the routine goes on from the frame, not on
    // the worker.
    std::thread worker([op = w.op] { op->done = true; });
    worker.join();
    frames(1);
    EXPECT_EQ(w.steps.back(), "async");
}

TEST_F(EngineTest, RoutineDiesWithItsObjectAndExceptionsAreLogged) {
    GameObject& o = e.createObject("w");
    auto& w = o.addComponent<Waiter>();
    w.op = std::make_shared<AsyncOp>();
    w.startRoutine(w.run());
    e.destroy(o);
    // Far longer than the waits before the flag. A resume after the object has gone would touch
    // freed memory.
    frames(60);  // the routine's frame is freed, never resumed

    auto& f = e.createObject("f").addComponent<Waiter>();
    f.startRoutine(f.failing());
    frames(2);
    EXPECT_TRUE(e.log().contains("boom"));
}

TEST_F(EngineTest, SceneReloadDestroysOldObjectsAtTheEndOfTheFrame) {
    e.registerScene("s", [](Engine& en) { en.createObject("a").addComponent<Recorder>(); });
    e.loadSceneNow("s");
    ObjectRef old(e.find("a"));
    events.clear();
    // Only asks for the change. The old scene lives through the next frame, and then the handle
    // empties and the new objects appear.
    e.loadScene("s");
    EXPECT_TRUE(old);
    frames(1);
    EXPECT_FALSE(old);
    ASSERT_NE(e.find("a"), nullptr);
    // The old object still gets its update, is destroyed, and only then is the new one created, so
    // the two do not overlap. The new one's first update comes a frame later.
    EXPECT_EQ(events, (std::vector<std::string>{"update a", "destroy a", "create a"}));
    frames(1);
    EXPECT_EQ(events.back(), "update a");
}

// Records its frame hooks and, when given two objects, reports one overlap of
// them each step, as the physics would.
class RecordingPart : public FramePart {
public:
    ObjectRef a, b;
    void beforeStarts() override { record("part beforeStarts"); }
    void fixedStep(float) override {
        record("part fixedStep");
        // Adds the contact only while both handles are live, so before the test sets them the part
        // reports nothing.
        if (a && b) collected.push_back({a, b, true, ContactEvent::Kind::Stay});
    }
    void objectsDestroyed(const std::vector<GameObject*>& objs) override {
        record("part destroyed " + std::to_string(objs.size()));
    }
    void teardown() override { record("part teardown"); }
    void sceneBuilt() override { record("part sceneBuilt"); }
    void frameEnd() override { record("part frameEnd"); }
    // Hands over what the steps have collected and begins an empty list, so a contact is delivered
    // once. The returned pointer stays good until the next call because the data rests in taken.
    // The clear is needed since a moved-from vector has no guaranteed contents.
    const std::vector<ContactEvent>* takeContacts() override {
        taken = std::move(collected);
        collected.clear();
        return &taken;
    }

private:
    std::vector<ContactEvent> collected, taken;
};

// Like Recorder, but it writes its first fixed step as well, and every overlap it is told of.
class Sensor : public Component {
public:
    void onCreate() override { record("create " + gameObject().name()); }
    void onStart() override { record("start " + gameObject().name()); }
    void onFixedUpdate() override {
        if (!fixed_) record("fixed " + gameObject().name());
        fixed_ = true;
    }
    void onUpdate() override {
        if (!updated_) record("update " + gameObject().name());
        updated_ = true;
    }
    void onOverlapStay(GameObject& other) override { record("overlap " + gameObject().name() + " " + other.name()); }
    void onDestroy() override { record("destroy " + gameObject().name()); }

private:
    bool fixed_ = false, updated_ = false;
};

// The physics and the store hang on these points of the frame; their order
// is what keeps a run the same.
TEST_F(EngineTest, PartsAreCalledAtTheirPointsOfTheFrameAndTheirContactsDelivered) {
    // Added before the scene is loaded, so that the part also receives the teardown and sceneBuilt
    // calls of that load.
    RecordingPart& part = e.addPart(std::make_unique<RecordingPart>());
    EXPECT_EQ(e.findPart<RecordingPart>(), &part);
    // Looking up by the base class finds the part too, so the search goes by what a part can be
    // cast to and not by its exact type.
    EXPECT_EQ(e.findPart<FramePart>(), &part);
    e.registerScene("s", [](Engine& en) {
        en.createObject("a").addComponent<Sensor>();
        en.createObject("b").addComponent<Sensor>();
    });
    ASSERT_TRUE(e.loadSceneNow("s"));
    // The teardown comes even before the first scene, when there is nothing to take down; a part
    // must be able to take it in an empty state.
    EXPECT_EQ(events, (std::vector<std::string>{"part teardown", "create a", "create b", "part sceneBuilt",
                                                "part beforeStarts", "start a", "start b"}));
    part.a = e.find("a");
    part.b = e.find("b");
    events.clear();
    // Marked before the frame starts, yet b still gets its fixed step, its overlap and its update,
    // and goes only at the end. The part is told first, before the destroy hook runs.
    e.destroy(*e.find("b"));
    // A frame exactly one step long gives one fixed step, so each entry below appears once. The
    // contact is passed to both objects after the step and ahead of the updates.
    e.runFrame(e.time().fixedDeltaTime);
    EXPECT_EQ(events, (std::vector<std::string>{"part beforeStarts", "fixed a", "fixed b", "part fixedStep",
                                                "overlap a b", "overlap b a", "update a", "update b",
                                                "part destroyed 1", "destroy b", "part frameEnd"}));
    events.clear();
    // No frame runs here, yet pausing and quitting each call frameEnd once, so work a part does
    // there is also done when the application is put aside.
    e.pauseApp(true);
    e.quit();
    EXPECT_EQ(events, (std::vector<std::string>{"part frameEnd", "part frameEnd"}));
}

TEST_F(EngineTest, UnknownSceneIsRefusedAndLogged) {
    EXPECT_FALSE(e.loadSceneNow("nowhere"));
    EXPECT_TRUE(e.log().contains("nowhere"));
}

TEST_F(EngineTest, PostedWorkRunsOnTheGameThreadNextFrame) {
    // ranOn starts as the id of no thread at all. Joining the worker makes sure the work is queued
    // before the frame that is to run it.
    std::thread::id gameThread = std::this_thread::get_id(), ranOn;
    std::thread worker([&] { e.post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    EXPECT_NE(ranOn, gameThread);
    frames(1);
    EXPECT_EQ(ranOn, gameThread);
}

TEST_F(EngineTest, QuitRunsQuitHooksOnceOnShownObjects) {
    e.createObject("shown").addComponent<Recorder>();
    GameObject& hidden = e.createObject("hidden");
    hidden.setActive(false);
    // Added to an object already hidden, so this recorder was not created and gets no quit hook
    // either. The second quit call must not repeat the hook for the shown one.
    hidden.addComponent<Recorder>();
    e.quit();
    e.quit();
    EXPECT_EQ(std::count(events.begin(), events.end(), "quit shown"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "quit hidden"), 0);
}

TEST_F(EngineTest, FindingByNameTagAndClass) {
    GameObject& a = e.createObject("enemy");
    a.setTag("diren");
    GameObject& b = e.createObject("enemy");
    b.setTag("diren");
    b.addComponent<Recorder>();
    e.createObject("other").setTag("zidan");
    // Of two shown objects with the same name, the one made first is found.
    EXPECT_EQ(e.find("enemy"), &a);
    EXPECT_EQ(e.countWithTag("diren"), 2);
    EXPECT_EQ(e.findComponent<Recorder>(), b.getComponent<Recorder>());
    e.destroy(a);
    EXPECT_EQ(e.countWithTag("diren"), 1);  // a destroyed object is never handed out
    EXPECT_EQ(e.find("enemy"), &b);

    EXPECT_EQ(e.findWithTag("diren"), &b);
    GameObject& c = e.createObject("enemy");
    c.setTag("diren");
    // From here the answer has to follow each change at once, with no frame between: hiding b
    // leaves c, retagging c gives b again, and destroying b leaves nothing. A remembered result
    // would go stale at each of these steps.
    b.setActive(false);
    EXPECT_EQ(e.findWithTag("diren"), &c) << "hidden";
    b.setActive(true);
    c.setTag("zidan");
    EXPECT_EQ(e.findWithTag("diren"), &b) << "retagged";
    e.destroy(b);
    EXPECT_EQ(e.findWithTag("diren"), nullptr) << "destroyed";
    const ClassInfo* info = ClassInfo::byName("Recorder");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->find("bump"), nullptr);
    EXPECT_EQ(info->find("nosuch"), nullptr);
}

TEST_F(EngineTest, ChildTransformsFollowTheParent) {
    GameObject& p = e.createObject("p");
    p.transform().localPosition = {100, 0, 0};
    // A quarter turn about z swings the child's offset from (10, 0) to (0, 10); added to the
    // parent's 100 that puts it at (100, 10).
    p.transform().setEulerAngles({0, 0, 90});
    GameObject& c = e.createObject("c", &p);
    c.transform().localPosition = {10, 0, 0};
    Vec3 w = c.transform().position();
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 10, 1e-3);
    // With no parent to supply them, the child's own position and rotation must take over the
    // world values, so the angle of 90 has to move into the child.
    c.setParent(nullptr);  // keeps the world position
    EXPECT_NEAR(c.transform().position().y, 10, 1e-3);
    EXPECT_NEAR(c.transform().eulerAngles().z, 90, 1e-3);
}

// ---------------------------------------------------------------- frame order

TEST_F(EngineTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Adder : Component {
        bool added = false;
        void onUpdate() override {
            if (added) return;
            added = true;
            record("adding");
            gameObject().addComponent<Recorder>();
        }
    };
    GameObject& host = e.createObject("host");
    host.addComponent<Adder>();
    // A frame of 0.02 s holds exactly one fixed step, which makes the step count below exact.
    frames(1, 0.02f);
    // Created inside the call, but not updated in the phase that was running.
    EXPECT_EQ(events, (std::vector<std::string>{"adding", "create host"}));
    auto* rec = host.getComponent<Recorder>();
    ASSERT_NE(rec, nullptr);
    // The fixed steps of a frame come before its updates, so a component added during an update
    // has missed them and must wait for the next frame.
    EXPECT_EQ(rec->fixedUpdates, 0);
    frames(1, 0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"adding", "create host", "start host", "update host"}));
    EXPECT_EQ(rec->fixedUpdates, 1);  // the next frame's fixed step came after its start
}

TEST_F(EngineTest, ObjectDestroyedEarlierInTheFrameRunsOutTheFrame) {
    struct Killer : Component {
        ObjectRef target;
        void onFixedUpdate() override {
            // The handle still reaches a target that is already marked, so the test of
            // destroying() is what prevents a second kill in the same frame.
            if (GameObject* t = target.get(); t && !t->destroying()) {
                record("kill");
                engine().destroy(*t);
            }
        }
        void onUpdate() override {
            record(std::string("handle ") + (target ? "live" : "empty") + ", found " +
                   (engine().find("victim") ? "yes" : "no"));
        }
    };
    GameObject& victim = e.createObject("victim");
    victim.addComponent<Recorder>();
    ObjectRef ref(&victim);
    // Made after the victim, so its hooks run later: the victim's update comes first in the list,
    // then the killer's report on its handle.
    e.createObject("killer").addComponent<Killer>().target = ref;
    events.clear();
    frames(1, 0.02f);
    // Killed in the fixed step, the victim still has its update in the same frame. The killer's
    // handle is live while the search by name already finds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"start victim", "kill", "update victim", "handle live, found no",
                                                "destroy victim"}));
    EXPECT_FALSE(ref);
    events.clear();
    frames(1, 0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"handle empty, found no"}));
}

// The name of a call that is allowed only between frames, and a function that makes it. The name
// is looked for in the log and also names the test.
struct InFrameCase {
    const char* call;
    std::function<void(Engine&)> make;
};
class RefusedInsideAFrame : public EngineTest, public ::testing::WithParamInterface<InFrameCase> {};

TEST_P(RefusedInsideAFrame, BetweenFrameCallFromAHookIsLoggedAndIgnored) {
    struct Caller : Component {
        std::function<void(Engine&)> make;
        void onUpdate() override {
            // Takes the function out before calling it. It then runs once, and a nested runFrame
            // that reached this hook again would find nothing to call.
            if (auto m = std::exchange(make, nullptr)) m(engine());
        }
    };
    e.registerScene("s", [](Engine& en) { en.createObject("fresh"); });
    GameObject& o = e.createObject("caller");
    o.addComponent<Caller>().make = GetParam().make;
    o.addComponent<Recorder>();
    ObjectRef ref(&o);
    frames(1);
    EXPECT_TRUE(ref);
    EXPECT_EQ(e.find("fresh"), nullptr);
    EXPECT_EQ(countOf(events, "destroy caller"), 0);
    // Still one frame: a refused runFrame must not have counted or run a frame inside the other.
    EXPECT_EQ(e.time().frameCount, 1u);
    EXPECT_TRUE(e.log().contains(std::string(GetParam().call) + ": refused inside a frame"));
    // Between frames the same engine takes it.
    ASSERT_TRUE(e.loadSceneNow("s"));
    EXPECT_FALSE(ref);
    EXPECT_NE(e.find("fresh"), nullptr);
}
INSTANTIATE_TEST_SUITE_P(
    Calls, RefusedInsideAFrame,
    ::testing::Values(InFrameCase{"loadSceneNow", [](Engine& en) { EXPECT_FALSE(en.loadSceneNow("s")); }},
                      InFrameCase{"clear", [](Engine& en) { en.clear(); }},
                      InFrameCase{"runFrame", [](Engine& en) { en.runFrame(0.02f); }}),
    [](const ::testing::TestParamInfo<InFrameCase>& i) { return std::string(i.param.call); });

// ---------------------------------------------------------------- live instances

TEST_F(EngineTest, LiveInstanceIsTheRecordOrElseTheFirstShownLiveOne) {
    EXPECT_EQ(Unrecorded::live.get(), nullptr) << "none made";
    GameObject& hidden = e.createObject("hidden");
    hidden.setActive(false);
    hidden.addComponent<Unrecorded>();
    EXPECT_EQ(Unrecorded::live.get(), nullptr) << "only a hidden one";
    GameObject& a = e.createObject("a");
    auto& ua = a.addComponent<Unrecorded>();
    GameObject& b = e.createObject("b");
    auto& ub = b.addComponent<Unrecorded>();
    // With nothing recorded, the lookup goes to the engine and takes the first shown instance in
    // creation order, passing over the hidden one made before.
    EXPECT_EQ(Unrecorded::live.get(), &ua);
    e.destroy(a);
    frames(1);
    EXPECT_EQ(Unrecorded::live.get(), &ub) << "found again once the record reads empty";

    // A self-recording class hands out its newest, and an older one once that goes.
    auto& first = e.createObject("first").addComponent<Newest>();
    GameObject& second = e.createObject("second");
    auto& newer = second.addComponent<Newest>();
    EXPECT_EQ(Newest::newest.get(), &newer);
    e.destroy(second);
    frames(1);
    // The record pointed at the destroyed instance and now reads empty, so the lookup falls back
    // to a live one instead of giving null.
    EXPECT_EQ(Newest::newest.get(), &first);
}

TEST(EngineHandles, HandlesOfOneEngineReadEmptyUnderTheNext) {
    // Declared outside the block so that both handles outlive the engine they came from.
    ObjectRef obj;
    Ref<Newest> comp;
    {
        Engine first;
        GameObject& o = first.createObject("o");
        comp = &o.addComponent<Newest>();
        obj = &o;
        ASSERT_TRUE(obj);
        ASSERT_EQ(Newest::newest.get(), comp.get());
    }
    EXPECT_FALSE(obj) << "no engine";
    EXPECT_EQ(Newest::newest.get(), nullptr);

    Engine second;
    GameObject& o = second.createObject("o");  // the same slots as before
    // Hidden before the component is added, so its create hook does not overwrite the old record.
    // That leaves the record from the first engine to be tested against an object in the same
    // slots.
    o.setActive(false);
    auto& hiddenOne = o.addComponent<Newest>();
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    EXPECT_EQ(Newest::newest.get(), nullptr) << "the old record is not this engine's";
    o.setActive(true);  // its created hook records it
    EXPECT_EQ(Newest::newest.get(), &hiddenOne);
    EXPECT_FALSE(comp);
}

TEST(EngineDeathTest, SecondEngineEndsTheProcessInEveryBuild) {
    // This style runs the test program anew for the child process instead of only forking it,
    // which is the one to use where threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine first;
    EXPECT_DEATH({ Engine second; }, "only one Engine");
}

// glibc's own thresholds would map a block of 8 MiB by itself and hand the
// heap's free top back; the physics frees such blocks every step of a full
// field. With an engine made, neither happens. (AddressSanitizer brings its
// own allocator: nothing to see there.)
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33) && !defined(__SANITIZE_ADDRESS__)
TEST(HeapTest, WithAnEngineLargeBlocksComeFromTheHeapAndItKeepsThem) {
    Engine e;
    // hblkhd counts the bytes in blocks mapped on their own, arena the size of the heap proper.
    // The first must not grow when the block is taken, and the second must not fall when it is
    // given back.
    const size_t mappedBefore = mallinfo2().hblkhd;
    // The first round matters most for the mapping: by default glibc raises its threshold after a
    // mapped block has been freed, so later rounds could use the heap even without the engine's
    // settings.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The volatile pointer keeps the compiler from leaving out an allocation that is only
        // filled and freed.
        char* volatile block = static_cast<char*>(std::malloc(8 << 20));
        ASSERT_NE(block, nullptr);
        // Writing to the whole block makes its pages real, so the test covers memory in use and
        // not just reserved addresses.
        std::memset(block, round + 1, 8 << 20);
        const struct mallinfo2 held = mallinfo2();
        EXPECT_EQ(held.hblkhd, mappedBefore) << "mapped on its own";
        std::free(block);
        EXPECT_EQ(mallinfo2().arena, held.arena) << "the heap shrank";
    }
}
#endif
