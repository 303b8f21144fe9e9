// Contacts and overlaps between the body kinds the game uses: when they
// begin, stay and end, who gets pushed, and what hooks may do meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

using namespace eng;

namespace {

// Recorders are made by addComponent and by templates, with no chance to hand them a log, so they
// find it here. It points at a vector owned by the running test and must be cleared before that
// vector dies.
std::vector<std::string>* g_log = nullptr;

// Drops the line when no test is listening, as when an engine is torn down after TearDown.
void record(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

// Logs every contact hook as "SELF Hook OTHER", and its own destroyed hook.
class Recorder : public Component {
public:
    // The hooks write in the order they are called, so a log compared whole also checks the order
    // of events, not just which ones came.
    void onContactBegin(GameObject& o) override { log("ContactBegin", o); }
    void onContactStay(GameObject& o) override { log("ContactStay", o); }
    void onContactEnd(GameObject& o) override { log("ContactEnd", o); }
    void onOverlapBegin(GameObject& o) override { log("OverlapBegin", o); }
    void onOverlapStay(GameObject& o) override { log("OverlapStay", o); }
    void onOverlapEnd(GameObject& o) override { log("OverlapEnd", o); }
    // The "destroyed " prefix sets these lines apart from pair events; the destruction tests
    // search for it.
    void onDestroy() override { record("destroyed " + gameObject().name()); }

private:
    // A's hook called with B reads "A OverlapBegin B". Both names are read during the call, so the
    // other object must still be alive then, even in an End hook.
    void log(const char* what, GameObject& other) { record(gameObject().name() + " " + what + " " + other.name()); }
};

// None is a collider with no RigidBody2D at all, which the tests expect to stand still like
// Static.
enum class Kind { None, Static, Kinematic, Dynamic };

// The kind is set only after the component exists, so the body must follow a kind that changes
// after it was added.
void addBody(GameObject& o, Kind kind) {
    if (kind == Kind::None) return;
    o.addComponent<RigidBody2D>().kind = kind == Kind::Static      ? BodyKind::Static
                                         : kind == Kind::Kinematic ? BodyKind::Kinematic
                                                                   : BodyKind::Dynamic;
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    // Runs before the fixture's members are destroyed, so hooks called while the engine goes down
    // write nothing.
    void TearDown() override { g_log = nullptr; }

    // A circle with a recorder. The body goes on after the collider, as a
    // game object built piece by piece would have it.
    GameObject& circle(const std::string& name, Vec2 at, Kind kind, bool trigger = false, float radius = 50,
                       GameObject* parent = nullptr) {
        // The engine owns the object; the reference returned is good only until the object is
        // destroyed or the scene changes.
        GameObject& o = e.createObject(name, parent);
        equip(o, at, kind, trigger, radius);
        return o;
    }
    static void equip(GameObject& o, Vec2 at, Kind kind, bool trigger = false, float radius = 50) {
        // A world position, so a circle under a parent lands at the same spot as one without.
        o.transform().setPosition({at.x, at.y, 0});
        auto& c = o.addComponent<CircleCollider2D>();
        c.radius = radius;
        c.isTrigger = trigger;
        addBody(o, kind);
        o.addComponent<Recorder>();
    }
    // The default of 0.02 s is one fixed step, so one frame gives one round of events; 0.04 s
    // gives two.
    void frame(float dt = 0.02f) { e.runFrame(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Hands over the log and leaves it empty, so each check sees only what happened since the last
    // one.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    // A jump, not a movement: nothing between the old and the new place is touched.
    static void moveTo(GameObject& o, Vec2 p) { o.transform().setPosition({p.x, p.y, 0}); }

    // Declared before the engine, and so destroyed after it.
    std::vector<std::string> log;
    Engine e;
};

using Events = std::vector<std::string>;

std::string numbered(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

// ---------------------------------------------------------------- lifecycle per kind

struct PairCase {
    const char* name;
    Kind a;
    bool aTrigger;
    Kind b;
    bool bTrigger;
};
// Found by GoogleTest through the argument's namespace, so it must stay in the same one as the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class PairKinds : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// Walks one pair through apart, touching, still touching and apart again. A is created first, so
// its line comes first in each round.
TEST_P(PairKinds, BeginOnceThenStayEveryStepThenEndOnce) {
    const PairCase& c = GetParam();
    // One trigger is enough to make the pair an overlap; a contact needs both sides solid.
    const std::string k = c.aTrigger || c.bTrigger ? "Overlap" : "Contact";
    circle("A", {0, 0}, c.a, c.aTrigger);
    GameObject& b = circle("B", {300, 0}, c.b, c.bTrigger);
    frame();
    EXPECT_EQ(take(), Events{});

    // The distance is about 70.7, under the 100 of the two radii.
    moveTo(b, {70, 10});
    frame();
    EXPECT_EQ(take(), (Events{"A " + k + "Begin B", "B " + k + "Begin A"}));
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 1u);
    frame();
    EXPECT_EQ(take(), (Events{"A " + k + "Stay B", "B " + k + "Stay A"}));
    frame(0.04f);  // two fixed steps in one frame
    EXPECT_EQ(take(), (Events{"A " + k + "Stay B", "B " + k + "Stay A", "A " + k + "Stay B", "B " + k + "Stay A"}));

    moveTo(b, {400, 0});
    frame();
    EXPECT_EQ(take(), (Events{"A " + k + "End B", "B " + k + "End A"}));
    // An ended pair stays silent: no second End and no late Stay.
    frames(2);
    EXPECT_EQ(take(), Events{});
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 0u);
}

// Five rows have no dynamic body at all, and they still expect events. "noBodyVsKinematic" is a
// plain solid pair that reports contacts without anything being pushed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PairKinds,
    ::testing::Values(PairCase{"sensingAreaVsEnemy", Kind::Kinematic, true, Kind::Kinematic, false},
                      PairCase{"kinematicVsDynamic", Kind::Kinematic, false, Kind::Dynamic, false},
                      PairCase{"dynamicVsDynamic", Kind::Dynamic, false, Kind::Dynamic, false},
                      PairCase{"staticVsKinematic", Kind::Static, false, Kind::Kinematic, false},
                      PairCase{"noBodyVsKinematic", Kind::None, false, Kind::Kinematic, false},
                      PairCase{"staticTriggerVsStatic", Kind::Static, true, Kind::None, false},
                      PairCase{"triggerVsTrigger", Kind::Kinematic, true, Kind::Dynamic, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- who is pushed

struct PushCase {
    const char* name;
    Kind a, b;
    // Whether each side is expected to leave its starting place.
    bool aMoves, bMoves;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class Pushing : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(Pushing, OnlyDynamicBodiesArePushedAndTheyStayInContact) {
    const PushCase& c = GetParam();
    GameObject& a = circle("A", {0, 0}, c.a);
    // Starts 40 deep inside A: the centres are 60 apart and the radii add up to 100.
    GameObject& b = circle("B", {60, 0}, c.b);
    frames(30);
    Vec3 pa = a.transform().position(), pb = b.transform().position();
    // Compared exactly, because a body that isn't pushed must not drift even by rounding.
    EXPECT_EQ(pa == Vec3(0, 0, 0), !c.aMoves) << pa.x;
    EXPECT_EQ(pb == Vec3(60, 0, 0), !c.bMoves) << pb.x;
    float d = Vec3::distance(pa, pb);
    // When neither side may move they simply stay 60 apart, so the range applies only to the other
    // rows.
    if (c.aMoves || c.bMoves) {
        EXPECT_GT(d, 98.0f);  // pushed out to about the sum of the radii...
        EXPECT_LT(d, 100.0f);  // ...but still touching
    }
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 1u);
    Events l = take();
    EXPECT_EQ(l.front(), "A ContactBegin B");
    // The last line being a Stay shows that the push never broke the contact for good, which would
    // have ended the pair.
    EXPECT_EQ(l.back(), "B ContactStay A");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Pushing,
                         ::testing::Values(PushCase{"kinematicVsDynamic", Kind::Kinematic, Kind::Dynamic, false, true},
                                           PushCase{"dynamicVsStatic", Kind::Dynamic, Kind::Static, true, false},
                                           PushCase{"dynamicVsDynamic", Kind::Dynamic, Kind::Dynamic, true, true},
                                           PushCase{"kinematicVsKinematic", Kind::Kinematic, Kind::Kinematic, false,
                                                    false},
                                           PushCase{"staticVsKinematic", Kind::Static, Kind::Kinematic, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CrowdingEnemiesArePushedApart) {
    std::vector<GameObject*> crowd;
    // Three rows of four, 3 apart: circle 5 starts at (3, 3). With a radius of 25 they nearly all
    // lie on one another, but no two share a centre, so there is a direction to push in.
    for (int i = 0; i < 12; ++i)
        crowd.push_back(&circle(numbered("e", i), {float(i % 4) * 3, float(i / 4) * 3}, Kind::Dynamic, false, 25));
    // Two seconds to spread out. Full separation would be 50, so the check for 48 allows a little
    // overlap to remain.
    frames(100);
    for (size_t i = 0; i < crowd.size(); ++i)
        for (size_t j = i + 1; j < crowd.size(); ++j)
            EXPECT_GT(Vec3::distance(crowd[i]->transform().position(), crowd[j]->transform().position()), 48.0f)
                << i << "," << j;
}

TEST_F(PhysicsTest, DynamicBodyMovesByItsVelocityAndStopsDeadAtAWall) {
    GameObject& wall = e.createObject("wall");
    wall.transform().setPosition({300, 0, 0});
    // No body is added, so the wall can't move. Its near face is at x = 290.
    wall.addComponent<BoxCollider2D>().size = {20, 400};
    GameObject& ball = circle("ball", {0, 0}, Kind::Dynamic, false, 25);
    auto& body = *ball.getComponent<RigidBody2D>();
    body.velocity = {500, 0};
    frames(10);  // 0.2 s
    EXPECT_NEAR(ball.transform().position().x, 100, 0.5f);
    // Exact, since nothing may slow a body that touches nothing.
    EXPECT_EQ(body.velocity.x, 500);
    // The ball must go another 165 units, about 17 frames at 10 a frame. The limit of 100 turns a
    // miss into a failed check instead of an endless loop.
    int steps = 0;
    while (log.empty() && steps++ < 100) frame();
    ASSERT_EQ(take(), (Events{"ball ContactBegin wall"}));
    // The wall takes nothing of the blow: it neither moves nor slows the ball gradually.
    EXPECT_NEAR(body.velocity.x, 0, 1.0f);
    // Long enough for a bounce or a slow sinking into the wall to show.
    frames(20);
    // The wall's centre less its half width and the ball's radius, 265.
    EXPECT_NEAR(ball.transform().position().x, 300 - 10 - 25, 1.5f);
    EXPECT_EQ(wall.transform().position(), Vec3(300, 0, 0));
}

// ---------------------------------------------------------------- destruction

struct DestroyCase {
    const char* name;
    // Searched for each name as a piece of text, so "A B" destroys both. No object's name may
    // occur inside another's.
    const char* destroy;  // object names, destroyed in the same frame
};
void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class DestroyEnds : public PhysicsTest, public ::testing::WithParamInterface<DestroyCase> {};

// The destroy calls are made between frames and take effect within the next one: its step still
// reports a Stay, then the pair ends, and only then do the destroyed hooks run. An End hook can
// therefore still use both objects.
TEST_P(DestroyEnds, BothSidesGetEndBeforeAnyDestroyedHook) {
    GameObject& holder = e.createObject("holder");
    // The holder has no collider; its recorder is there to log its own destruction.
    holder.addComponent<Recorder>();
    circle("A", {0, 0}, Kind::Kinematic, true);
    circle("B", {40, 0}, Kind::Kinematic, false, 50, &holder);
    // One frame for Begin and one for Stay, both thrown away, so that the log starts from a
    // settled pair.
    frames(2);
    take();
    const std::string which = GetParam().destroy;
    for (const char* n : {"A", "B", "holder"})
        if (which.find(n) != std::string::npos) e.destroy(*e.find(n));
    // Read before the frame, as the bodies go away only when it runs.
    const size_t bodies = eng::Physics::of(e).bodyCount();
    frame();
    Events l = take();
    // Checked first, because the slice below needs four lines to exist.
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ((Events{l.begin(), l.begin() + 4}),
              (Events{"A OverlapStay B", "B OverlapStay A", "A OverlapEnd B", "B OverlapEnd A"}));
    // How many objects are destroyed depends on the row, so only the kind of line is checked.
    for (size_t i = 4; i < l.size(); ++i) EXPECT_EQ(l[i].rfind("destroyed ", 0), 0u) << l[i];
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 0u);
    EXPECT_LT(eng::Physics::of(e).bodyCount(), bodies);
    frames(2);
    EXPECT_EQ(take(), Events{});
}

// "parentOfSolid" never names B, yet B must get its End because it goes down with its parent.
INSTANTIATE_TEST_SUITE_P(Which, DestroyEnds,
                         ::testing::Values(DestroyCase{"trigger", "A"}, DestroyCase{"solid", "B"},
                                           DestroyCase{"parentOfSolid", "holder"}, DestroyCase{"both", "A B"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Destroys whatever enters it and puts a fresh copy of it far away.
class Killer : public Component {
public:
    Template replacement;
    // Counts the copies so that each gets its own place, at x = 1000, 1200 and so on. They must
    // not touch one another or the trigger.
    int made = 0;
    void onOverlapBegin(GameObject& other) override {
        engine().destroy(other);
        engine().instantiate(replacement, {1000.0f + 200.0f * float(made++), 1000, 0});
    }
};

// The hook destroys B while C's events are still to come. Every Begin of the step still goes to
// both sides, the victim's included, then both pairs end, and the destroyed hooks come last.
TEST_F(PhysicsTest, DestroyingTheOtherInsideOverlapBeginEndsThePair) {
    GameObject& a = circle("A", {0, 0}, Kind::Kinematic, true);
    // The function builds each copy on a fresh root, so each copy gets its own body, collider and
    // recorder.
    Template victim("late", [](GameObject& root) {
        addBody(root, Kind::Kinematic);
        root.addComponent<CircleCollider2D>();
        root.addComponent<Recorder>();
    });
    a.addComponent<Killer>().replacement = victim;
    circle("B", {30, 0}, Kind::Kinematic, false, 20);
    circle("C", {-30, 0}, Kind::Dynamic, false, 20);
    frame();
    EXPECT_EQ(take(), (Events{"A OverlapBegin B", "B OverlapBegin A", "A OverlapBegin C", "C OverlapBegin A",
                              "A OverlapEnd B", "B OverlapEnd A", "A OverlapEnd C", "C OverlapEnd A", "destroyed B",
                              "destroyed C"}));
    // The copies made inside the hook take part from the next step on.
    GameObject* late = e.find("late");
    // Two objects bear this name by now. Either will do, since both copies are alike and only the
    // one found is moved.
    ASSERT_NE(late, nullptr);
    moveTo(*late, {0, 60});
    frame();
    // The new victim goes through begin, end and destruction in one frame, without a Stay.
    EXPECT_EQ(take(), (Events{"A OverlapBegin late", "late OverlapBegin A", "A OverlapEnd late",
                              "late OverlapEnd A", "destroyed late"}));
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 0u);
}

// ---------------------------------------------------------------- hiding

struct HideCase {
    const char* name;
    bool viaParent;
    // Hidden before its collider and body are added, so the pair must not begin in the first
    // place.
    bool bornHidden;
};
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class Hiding : public PhysicsTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(Hiding, HiddenPairEndsAndBeginsAgainWhenShown) {
    const HideCase& c = GetParam();
    circle("A", {0, 0}, Kind::Kinematic, true);
    // With no panel B is made at the top level, and hiding then acts on B itself.
    GameObject* panel = c.viaParent ? &e.createObject("panel") : nullptr;
    GameObject& b = e.createObject("B", panel);
    GameObject& hide = panel ? *panel : b;
    if (c.bornHidden) hide.setActive(false);  // before its collider exists
    equip(b, {50, 0}, Kind::Kinematic);
    frames(2);
    if (!c.bornHidden) {
        EXPECT_EQ(take(), (Events{"A OverlapBegin B", "B OverlapBegin A", "A OverlapStay B", "B OverlapStay A"}));
        hide.setActive(false);
        frame();
        // Hiding ends the pair for both sides at the next step, just as moving apart does.
        EXPECT_EQ(take(), (Events{"A OverlapEnd B", "B OverlapEnd A"}));
    }
    // A hidden object that still lies inside the trigger must not start the pair again.
    frames(3);
    EXPECT_EQ(take(), Events{});
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 0u);

    hide.setActive(true);
    frames(2);
    // Begin comes again, not Stay: the pair was forgotten while hidden.
    EXPECT_EQ(take(), (Events{"A OverlapBegin B", "B OverlapBegin A", "A OverlapStay B", "B OverlapStay A"}));
}

// All four ways of being hidden must look the same to the other object.
INSTANTIATE_TEST_SUITE_P(Ways, Hiding,
                         ::testing::Values(HideCase{"self", false, false}, HideCase{"parent", true, false},
                                           HideCase{"bornHidden", false, true},
                                           HideCase{"bornUnderHiddenParent", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- made mid-frame

// Fires one shot from a template in its first fixed update.
class Gun : public Component {
public:
    Template shot;
    // Keeps later steps from firing again, which would add events from further shots.
    bool fired = false;
    void onFixedUpdate() override {
        if (!fired) engine().instantiate(shot, transform().position());
        fired = true;
    }
};

// Fixed updates run before the contacts of the same step are worked out, so a shot fired there
// hits at once and not a step later. The enemy was created first and so is reported first.
TEST_F(PhysicsTest, TriggerFromTemplateMidFrameOverlapsInThatStep) {
    circle("enemy", {20, 0}, Kind::Kinematic);
    GameObject& gun = e.createObject("gun");
    gun.addComponent<Gun>().shot = Template("shot", [](GameObject& root) {
        addBody(root, Kind::Kinematic);  // the body before the collider, as templates have it
        auto& c = root.addComponent<CircleCollider2D>();
        c.isTrigger = true;
        c.radius = 10;
        root.addComponent<Recorder>();
    });
    // The shot appears at the gun, 20 from the enemy, well within the 10 + 50 of their radii.
    frame();
    EXPECT_EQ(take(), (Events{"enemy OverlapBegin shot", "shot OverlapBegin enemy"}));
    frame();
    EXPECT_EQ(take(), (Events{"enemy OverlapStay shot", "shot OverlapStay enemy"}));
}

// ---------------------------------------------------------------- shapes

struct ShapeCase {
    const char* name;
    // Applied after a step has already run, so the collider has to follow the change and can't
    // rely on what it was built with.
    std::function<void(GameObject&)> change;  // applied to a tiny circle or box at the origin
    bool box;
    Vec2 probe;  // a circle of radius 10
    bool touches;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shapes : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, SizeFollowsScaleOffsetAndTurn) {
    const ShapeCase& c = GetParam();
    GameObject& s = e.createObject("shape");
    if (c.box) s.addComponent<BoxCollider2D>().size = {10, 10};
    else s.addComponent<CircleCollider2D>().radius = 5;
    circle("probe", c.probe, Kind::Kinematic, false, 10);
    frame();
    // Proves that the shape missed the probe before the change, so a touch afterwards comes from
    // the change alone.
    ASSERT_EQ(eng::Physics::of(e).touchingPairCount(), 0u);
    c.change(s);
    frame();
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), c.touches ? 1u : 0u);
}

// The probe adds 10 to each reach. A circle takes its larger scale without the sign: 5 * 9 + 10 =
// 55 reaches 50, while 5 * 6 + 10 = 40 does not. Box sides scale separately: along x 50 + 10
// reaches 55, but above the box 5 + 10 misses 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shapes,
    ::testing::Values(
        ShapeCase{"circleRadius", [](GameObject& o) { o.getComponent<CircleCollider2D>()->radius = 45; }, false,
                  {50, 0}, true},
        ShapeCase{"circleLargestScale", [](GameObject& o) { o.transform().localScale = {0.5f, -9, 1}; }, false,
                  {50, 0}, true},
        ShapeCase{"circleScaleTooSmall", [](GameObject& o) { o.transform().localScale = {6, 6, 1}; }, false,
                  {50, 0}, false},
        ShapeCase{"circleOffsetScaled",
                  [](GameObject& o) {
                      // The offset is scaled with the shape: the centre lands at 40 and the radius
                      // becomes 10, so it reaches 60 with the probe, past 55. Unscaled, the offset
                      // would leave the reach at 40.
                      o.getComponent<CircleCollider2D>()->offset = {20, 0};
                      o.transform().localScale = {2, 2, 1};
                  },
                  false, {55, 0}, true},
        ShapeCase{"boxScaledAlongX", [](GameObject& o) { o.transform().localScale = {10, 1, 1}; }, true, {55, 0},
                  true},
        ShapeCase{"boxScaledAlongXMissesAbove", [](GameObject& o) { o.transform().localScale = {10, 1, 1}; }, true,
                  {0, 25}, false},
        ShapeCase{"boxTurnedQuarter",
                  [](GameObject& o) {
                      // The long side, turned upright, reaches 50 + 10 = 60 above the centre, past
                      // the probe at 55. Unturned it would reach only 15.
                      o.getComponent<BoxCollider2D>()->size = {100, 10};
                      o.transform().setEulerAngles({0, 0, 90});
                  },
                  true, {0, 55}, true},
        ShapeCase{"boxUnderScaledParent",
                  [](GameObject& o) {
                      GameObject& p = o.engine().createObject("parent");
                      p.transform().localScale = {4, 4, 1};
                      // Passing false lets the parent's scale act on the box. Its centre goes to
                      // 10 * 4 = 40 and its half width to 20, so with the probe it reaches 70,
                      // past 65.
                      o.setParent(&p, false);
                      o.transform().localPosition = {10, 0, 0};
                  },
                  true, {65, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the same table with the shape as a trigger, so both kinds must follow size, scale and turn
// alike.
TEST_P(Shapes, AsATriggerItOverlapsTheSame) {
    const ShapeCase& c = GetParam();
    GameObject& s = e.createObject("shape");
    if (c.box) s.addComponent<BoxCollider2D>().size = {10, 10};
    else s.addComponent<CircleCollider2D>().radius = 5;
    // Each shape has only one of the two colliders; the other lookup gives null and is skipped.
    for (Collider2D* col : {static_cast<Collider2D*>(s.getComponent<BoxCollider2D>()),
                            static_cast<Collider2D*>(s.getComponent<CircleCollider2D>())})
        if (col) col->isTrigger = true;
    circle("probe", c.probe, Kind::Kinematic, false, 10);
    frame();
    ASSERT_EQ(eng::Physics::of(e).touchingPairCount(), 0u);
    c.change(s);
    frame();
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), c.touches ? 1u : 0u);
}

// ---------------------------------------------------------------- pairs and order

// A field of triggers and solids of every size, some far off: each overlap
// the geometry says is there begins, in creation order of the pairs.
TEST_F(PhysicsTest, OverlapsInAFieldAreExactlyTheGeometricOnes) {
    struct Spot {
        std::string name;
        Vec2 at;
        float radius;
        bool trigger;
    };
    std::vector<Spot> spots;
    // A fixed seed gives the same field in every run, so a failure can be repeated.
    uint32_t seed = 7;
    // Unsigned arithmetic wraps by definition. The upper 24 bits fit a float exactly, so the
    // result lies in [0, 1) and never rounds up to 1.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    const float radii[] = {5, 25, 60, 250};  // 250: too big for the grid
    // True when the spot would come within 0.5 of just touching an earlier one, whether inside or
    // outside.
    auto nearTie = [&](const Spot& s) {
        for (const Spot& o : spots)
            if (std::fabs((s.at - o.at).length() - (s.radius + o.radius)) < 0.5f) return true;
        return false;
    };
    for (int i = 0; i < 140; ++i) {
        // Values in braces are worked out from left to right, so the radius always takes its
        // number before the trigger flag. Changing the order of the draws changes the whole field.
        Spot s{numbered("o", i), {}, radii[int(next() * 4) % 4], next() < 0.4f};
        do s.at = {(next() * 2 - 1) * 800, (next() * 2 - 1) * 800};
        while (nearTie(s));  // float rounding may not decide the test
        spots.push_back(s);
    }
    // This pair is 40 apart with radii adding up to 60, so it overlaps even this far from the
    // origin.
    spots.push_back({"farTrigger", {1e5f, 1e5f}, 30, true});
    spots.push_back({"farSolid", {1e5f + 40, 1e5f}, 30, false});
    spots.push_back({"outerTrigger", {2e9f, 0}, 30, true});  // beyond the grid
    // Set apart along y, not x: floats near 2e9 are 128 apart, so a shift of 40 in x would be
    // lost.
    spots.push_back({"outerSolid", {2e9f, 40}, 30, false});
    // Objects are created in list order, and the expected events below depend on that.
    for (const Spot& sp : spots) circle(sp.name, sp.at, sp.trigger ? Kind::Kinematic : Kind::Static, sp.trigger, sp.radius);
    frame();
    Events expected;
    for (size_t i = 0; i < spots.size(); ++i)
        for (size_t j = i + 1; j < spots.size(); ++j) {
            const Spot &a = spots[i], &b = spots[j];
            // Two solids would make a contact, not an overlap; here both are static as well.
            if (!a.trigger && !b.trigger) continue;
            const float d = (a.at - b.at).length(), r = a.radius + b.radius;
            if (d >= r) continue;
            // The one created earlier speaks first, and the pairs follow the order of the first
            // object, then of the second.
            expected.push_back(a.name + " OverlapBegin " + b.name);
            expected.push_back(b.name + " OverlapBegin " + a.name);
        }
    Events overlaps;
    // Keeps the comparison to overlap events only.
    for (const std::string& l : take())
        if (l.find(" Overlap") != std::string::npos) overlaps.push_back(l);
    ASSERT_GT(expected.size(), 200u);  // enough pairs to need the long sort
    EXPECT_EQ(overlaps, expected);
    // Makes sure the far pairs are really among the expected ones, so that the comparison above
    // has covered them.
    EXPECT_NE(std::find(expected.begin(), expected.end(), "farTrigger OverlapBegin farSolid"), expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), "outerTrigger OverlapBegin outerSolid"), expected.end());
}

TEST_F(PhysicsTest, ATriggerTurnedSolidTouchesAndBack) {
    GameObject& a = circle("A", {0, 0}, Kind::Kinematic, true);
    circle("B", {60, 0}, Kind::Kinematic);
    frame();
    EXPECT_EQ(take(), (Events{"A OverlapBegin B", "B OverlapBegin A"}));
    a.getComponent<CircleCollider2D>()->isTrigger = false;
    frame();
    // The pair changes kind in a single step. Contact events go out before overlap events, so here
    // the new Begin comes ahead of the old End, while on the way back the End comes first.
    EXPECT_EQ(take(), (Events{"A ContactBegin B", "B ContactBegin A", "A OverlapEnd B", "B OverlapEnd A"}));
    frame();
    EXPECT_EQ(take(), (Events{"A ContactStay B", "B ContactStay A"}));
    a.getComponent<CircleCollider2D>()->isTrigger = true;
    frame();
    EXPECT_EQ(take(), (Events{"A ContactEnd B", "B ContactEnd A", "A OverlapBegin B", "B OverlapBegin A"}));
    // Switching kinds back and forth must not leave an extra body behind.
    EXPECT_EQ(eng::Physics::of(e).bodyCount(), 2u);
}

TEST_F(PhysicsTest, DynamicTriggerMovesByItsVelocityThroughSolids) {
    GameObject& wall = e.createObject("wall");
    wall.transform().setPosition({100, 0, 0});
    wall.addComponent<BoxCollider2D>().size = {20, 400};
    wall.addComponent<Recorder>();
    GameObject& ghost = circle("ghost", {0, 0}, Kind::Dynamic, true, 25);
    // 500 a second for 0.4 s is 200 units. The ghost first touches at x = 65 and is clear again at
    // 135, so the whole passage fits in the run.
    ghost.getComponent<RigidBody2D>()->velocity = {500, 0};
    frames(20);  // 0.4 s: through the wall, never slowed
    EXPECT_NEAR(ghost.transform().position().x, 200, 0.5f);
    EXPECT_EQ(ghost.getComponent<RigidBody2D>()->velocity.x, 500);
    Events ends;
    // Leaves out the Stay lines, whose number depends on the steps spent inside the wall.
    for (const std::string& l : take())
        if (l.find("Stay") == std::string::npos) ends.push_back(l);
    // A single Begin and End for each side: the passage is one overlap without gaps.
    EXPECT_EQ(ends, (Events{"wall OverlapBegin ghost", "ghost OverlapBegin wall", "wall OverlapEnd ghost",
                            "ghost OverlapEnd wall"}));
}


// Events belong to pairs of objects, not of colliders. The two solid circles on A both touch B but
// give one contact, and the trigger adds one overlap.
TEST_F(PhysicsTest, SeveralCollidersOnOneObjectMakeOnePairPerKind) {
    GameObject& a = circle("A", {0, 0}, Kind::Kinematic, false, 20);
    // 20 + 25 = 45 is more than the distance of 40, so both solid circles really touch.
    a.addComponent<CircleCollider2D>().radius = 20;  // the same spot twice
    auto& sense = a.addComponent<CircleCollider2D>();
    sense.radius = 30;
    sense.isTrigger = true;
    circle("B", {40, 0}, Kind::Kinematic, false, 25);
    frame();
    EXPECT_EQ(take(), (Events{"A ContactBegin B", "B ContactBegin A", "A OverlapBegin B", "B OverlapBegin A"}));
    // One contact and one overlap between the same two objects count as two pairs.
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 2u);
}

TEST_F(PhysicsTest, EventsGoInCreationOrderWhateverTheSlots) {
    // Freed slots are reused newest first, so slot order is the reverse of creation order below.
    for (int i = 0; i < 4; ++i) e.destroy(e.createObject("old"));
    // The slots are freed only when a frame runs, so the new objects below must wait for it.
    frame();
    circle("hub", {0, 0}, Kind::Kinematic, true);
    std::vector<std::string> names = {"v1", "v2", "v3", "v4"};
    const Vec2 spots[] = {{0, 80}, {80, 0}, {0, -80}, {-80, 0}};
    // The places are handed out backwards too, so an order taken from position wouldn't pass by
    // luck. Each circle is 80 from the hub, within 50 + 40, but about 113 from its neighbours, so
    // they don't touch one another.
    for (int i = 0; i < 4; ++i) circle(names[i], spots[3 - i], Kind::Kinematic, false, 40);
    frame();
    Events expected;
    for (auto& n : names) {
        expected.push_back("hub OverlapBegin " + n);
        expected.push_back(n + " OverlapBegin hub");
    }
    EXPECT_EQ(take(), expected);
}

// A walker pulled toward the origin, as the game's enemies are.
class Walker : public Component {
public:
    void onFixedUpdate() override {
        Vec3 p = transform().position();
        float d = p.length();
        // Steps at most 6 units a fixed update: from 100 away it moves 6, from 3 away it lands on
        // the origin. The check for d > 1 also keeps the division away from zero.
        if (d > 1) transform().setPosition(p - p * (std::min(d, 6.0f) / d));
    }
};

struct CrowdRun {
    Events events;
    std::vector<Vec3> positions;
};

// Plays a crowd with shots from start to finish in an engine of its own, so that two calls share
// nothing but the code. It uses a local log and must clear g_log before returning.
CrowdRun crowdRun() {
    std::vector<std::string> log;
    g_log = &log;
    CrowdRun run;
    {
        // The engine ends with this block, while the log is still alive and still set, so anything
        // logged as it goes down has a place to go.
        Engine e;
        Template shot("shot", [](GameObject& root) {
            addBody(root, Kind::Kinematic);
            auto& c = root.addComponent<CircleCollider2D>();
            c.isTrigger = true;
            c.radius = 40;
            root.addComponent<Recorder>();
        });
        std::vector<ObjectRef> crowd;
        for (int i = 0; i < 24; ++i) {
            GameObject& o = e.createObject(numbered("e", i));
            float a = float(i) * 0.7f;
            // A widening spiral, from 200 to 430 out, so the walkers reach the middle at different
            // times and crowd there.
            o.transform().setPosition({std::cos(a) * (200 + 10.0f * i), std::sin(a) * (200 + 10.0f * i), 0});
            o.addComponent<RigidBody2D>().kind = BodyKind::Dynamic;
            o.addComponent<CircleCollider2D>().radius = 25;
            o.addComponent<Walker>();
            o.addComponent<Recorder>();
            crowd.push_back(&o);
        }
        for (int f = 0; f < 80; ++f) {
            // Every tenth frame puts a shot at x = -40, -30 and so on up to 30, and destroys it
            // after 0.1 s, about five frames. Objects thus come and go while the crowd is
            // touching.
            if (f % 10 == 0) e.destroy(e.instantiate(shot, {float(f) - 40, 0, 0}), 0.1f);
            e.runFrame(0.02f);
        }
        // Must be read before the engine and its objects are gone.
        for (auto& r : crowd) run.positions.push_back(r->transform().position());
    }
    g_log = nullptr;
    run.events = std::move(log);
    return run;
}

TEST(PhysicsDeterminism, SameInputsGiveSameEventsAndPositions) {
    CrowdRun first = crowdRun();
    CrowdRun second = crowdRun();
    // Guards against two empty logs passing as equal.
    EXPECT_GT(first.events.size(), 100u);
    EXPECT_EQ(first.events, second.events);
    // Compared exactly: the same inputs must give the same floats, not merely close ones.
    EXPECT_EQ(first.positions, second.positions);
}

// ---------------------------------------------------------------- scene change

TEST_F(PhysicsTest, SceneChangeForgetsPairsWithoutEvents) {
    // Unlike destroying an object, changing the scene sends no End: only the destroyed hooks run,
    // and the pair is dropped.
    e.registerScene("field", [](Engine& en) {
        for (auto [name, x] : {std::pair{"A", 0.0f}, std::pair{"B", 40.0f}}) {
            GameObject& o = en.createObject(name);
            o.transform().setPosition({x, 0, 0});
            o.addComponent<CircleCollider2D>();
            o.addComponent<Recorder>();
        }
    });
    e.registerScene("empty", [](Engine&) {});
    // Works at once here because no frame is running.
    ASSERT_TRUE(e.loadSceneNow("field"));
    frames(2);
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 1u);
    take();
    ASSERT_TRUE(e.loadSceneNow("empty"));
    EXPECT_EQ(take(), (Events{"destroyed A", "destroyed B"}));
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 0u);
    EXPECT_EQ(eng::Physics::of(e).bodyCount(), 0u);
    frame();
    EXPECT_EQ(take(), Events{});

    // New objects must get a plain Begin, with nothing left over from the scene before.
    circle("C", {0, 0}, Kind::Kinematic);
    circle("D", {50, 0}, Kind::Dynamic);
    frame();
    EXPECT_EQ(take(), (Events{"C ContactBegin D", "D ContactBegin C"}));
}

TEST_F(PhysicsTest, SceneLoadAskedForInAStepWaitsForTheEndOfTheFrame) {
    // Asks for the scene both ways on its first contact.
    struct Loader : Component {
        // Points at a variable of the test, because the component itself is gone by the time the
        // answer is checked.
        bool* refused = nullptr;
        void onContactBegin(GameObject&) override {
            *refused = !engine().loadSceneNow("empty");
            // This one is only a request; the scene changes after the step's remaining events have
            // gone out.
            engine().loadScene("empty");
        }
    };
    bool refused = false;
    e.registerScene("empty", [](Engine& en) { en.createObject("fresh"); });
    GameObject& a = circle("A", {0, 0}, Kind::Kinematic);
    a.addComponent<Loader>().refused = &refused;
    circle("B", {50, 0}, Kind::Dynamic);
    // A second pair, far from the first, whose events come after the load was asked for. They show
    // that the request doesn't cut the step short.
    circle("C", {1000, 0}, Kind::Kinematic);
    circle("D", {1050, 0}, Kind::Dynamic);
    frame();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(e.log().contains("loadSceneNow: refused inside a frame"));
    // The rest of the step's events still go out; the teardown ends no pair.
    EXPECT_EQ(take(), (Events{"A ContactBegin B", "B ContactBegin A", "C ContactBegin D", "D ContactBegin C",
                              "destroyed A", "destroyed B", "destroyed C", "destroyed D"}));
    // The change is complete by the time the frame returns.
    EXPECT_EQ(e.sceneName(), "empty");
    EXPECT_NE(e.find("fresh"), nullptr);
    EXPECT_EQ(eng::Physics::of(e).touchingPairCount(), 0u);
    EXPECT_EQ(eng::Physics::of(e).bodyCount(), 0u);
}

}  // namespace
