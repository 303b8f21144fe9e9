// The retained UI on small scenes of its own: layout, hit testing and
// clicks, listener lists, the scroll-view's drag and spring, text fields and
// the canvas fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Ui.h"

using namespace eng;

namespace {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        canvas = &e.createObject("Canvas");
        canvas->addComponent<Canvas>();
    }

    // An element placed by its bottom-left corner inside its parent.
    GameObject& element(const char* name, GameObject* parent, float x, float y, float w, float h) {
        GameObject& o = e.createObject(name, parent ? parent : canvas);
        auto& r = o.addComponent<UiRect>();
        r.anchor = {0, 0};
        r.pivot = {0, 0};
        r.position = {x, y};
        r.size = {w, h};
        return o;
    }
    Button& button(const char* name, GameObject* parent, float x, float y, float w, float h) {
        auto& b = element(name, parent, x, y, w, h).addComponent<Button>();
        b.addListener([this, name] { clicks.push_back(name); });
        return b;
    }
    static std::string nameOf(const GameObject* o) { return o ? o->name() : "(nothing)"; }

    Engine e;
    UiEvents ui{e};
    GameObject* canvas = nullptr;
    std::vector<std::string> clicks;
};

// ---------------------------------------------------------------- layout

TEST_F(UiTest, RectGoesThroughAnchorsPivotsAndParents) {
    GameObject& top = e.createObject("top", canvas);  // the canvas object has no UiRect: full canvas
    auto& tr = top.addComponent<UiRect>();
    tr.anchor = {1, 1};
    tr.pivot = {1, 1};
    tr.position = {-10, -20};
    tr.size = {200, 100};
    GameObject& child = e.createObject("child", &top);
    auto& cr = child.addComponent<UiRect>();
    cr.anchor = {0.5f, 0.5f};
    cr.pivot = {0, 0};
    cr.position = {5, 5};
    cr.size = {10, 10};
    GameObject& group = e.createObject("group", &top);  // no UiRect: its children see the canvas
    GameObject& inGroup = e.createObject("inGroup", &group);
    auto& gr = inGroup.addComponent<UiRect>();
    gr.size = {100, 50};

    const Rect t = tr.rect();
    EXPECT_FLOAT_EQ(t.x, 1080 - 10 - 200);
    EXPECT_FLOAT_EQ(t.y, 1920 - 20 - 100);
    const Rect c = cr.rect();
    EXPECT_FLOAT_EQ(c.x, t.x + 100 + 5);
    EXPECT_FLOAT_EQ(c.y, t.y + 50 + 5);
    const Rect g = gr.rect();
    EXPECT_FLOAT_EQ(g.x, 540 - 50);
    EXPECT_FLOAT_EQ(g.y, 960 - 25);
}

// ---------------------------------------------------------------- hit testing

TEST_F(UiTest, HitTestFollowsDrawingOrder) {
    GameObject& back = element("back", nullptr, 0, 0, 1080, 1920);
    back.addComponent<Panel>();
    GameObject& a = element("a", nullptr, 100, 100, 300, 300);
    a.addComponent<Panel>();
    element("aChild", &a, 50, 50, 100, 100).addComponent<Panel>();  // children lie on their parent
    element("b", nullptr, 300, 300, 300, 300).addComponent<Panel>();  // a later sibling lies on a
    element("ghost", nullptr, 0, 0, 1080, 1920).addComponent<Panel>().raycastTarget = false;
    GameObject& group = e.createObject("group", &a);  // no UiRect: what is in it is placed on the canvas
    element("inGroup", &group, 700, 100, 100, 100).addComponent<Panel>();

    struct Case {
        Vec2 p;
        const char* expect;
    } cases[] = {
        {{120, 120}, "a"}, {{175, 175}, "aChild"}, {{350, 350}, "b"}, {{550, 550}, "b"},
        {{800, 1500}, "back"}, {{-5, 10}, "(nothing)"}, {{750, 150}, "inGroup"},
    };
    for (const Case& c : cases) EXPECT_EQ(nameOf(ui.hitTest(c.p)), c.expect) << c.p.x << "," << c.p.y;

    e.find("b")->setActive(false);
    EXPECT_EQ(nameOf(ui.hitTest({350, 350})), "a");
}

TEST_F(UiTest, ElementOnTopTakesTheClick) {
    button("buy", nullptr, 100, 100, 300, 120);
    GameObject& lock = element("lock", nullptr, 100, 100, 300, 120);  // the lock shown over the button
    lock.addComponent<Panel>();

    EXPECT_EQ(nameOf(ui.clickAt(*e.find("buy"))), "lock");
    EXPECT_TRUE(clicks.empty());

    // A panel over the whole HUD, made later as another root, blocks it too.
    lock.setActive(false);
    GameObject& cover = e.createObject("cover");
    cover.addComponent<UiRect>().size = {1080, 1920};
    cover.addComponent<Panel>();
    EXPECT_EQ(nameOf(ui.clickAt(*e.find("buy"))), "cover");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiTest, HiddenElementNeitherTakesNorBlocks) {
    element("back", nullptr, 0, 0, 1080, 1920).addComponent<Panel>();
    button("buy", nullptr, 100, 100, 300, 120);
    GameObject& lock = element("lock", nullptr, 100, 100, 300, 120);
    lock.addComponent<Panel>();
    lock.setActive(false);

    EXPECT_EQ(nameOf(ui.clickAt(*e.find("buy"))), "buy");
    EXPECT_EQ(clicks, std::vector<std::string>{"buy"});

    // A hidden button takes nothing: the click lands on what lies under it.
    GameObject* buy = e.find("buy");
    buy->setActive(false);
    EXPECT_EQ(nameOf(ui.clickAt(*buy)), "back");
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiTest, LabelInsideButtonCountsAsButtonButARaycastChildDoesNot) {
    button("buy", nullptr, 100, 100, 300, 120);
    GameObject& label = element("text", e.find("buy"), 0, 0, 300, 120);
    label.addComponent<Label>().text = "升级";

    EXPECT_EQ(nameOf(ui.clickAt(label)), "buy");
    ui.pointerDown(0, {150, 150});  // a player's press on the label's text
    ui.pointerUp(0, {150, 150});
    EXPECT_EQ(clicks, (std::vector<std::string>{"buy", "buy"}));

    GameObject& icon = element("icon", e.find("buy"), 0, 0, 300, 120);  // takes pointers itself
    icon.addComponent<Panel>();
    EXPECT_EQ(nameOf(ui.clickAt(*e.find("buy"))), "icon");
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(UiTest, ClickNeedsDownAndUpOnTheSameInteractableButton) {
    button("a", nullptr, 0, 0, 200, 200);
    Button& b = button("b", nullptr, 400, 0, 200, 200);

    ui.pointerDown(0, {100, 100});
    ui.pointerMove(0, {500, 100});
    ui.pointerUp(0, {500, 100});
    EXPECT_TRUE(clicks.empty());

    ui.pointerDown(0, {100, 100});
    ui.pointerMove(0, {150, 120});
    ui.pointerUp(0, {150, 120});
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});

    b.interactable = false;  // still takes the click, but calls nothing
    EXPECT_EQ(nameOf(ui.clickAt(b.gameObject())), "b");
    EXPECT_EQ(clicks.size(), 1u);
}

// A held button draws darker, but only while the pointer stays on it (where
// letting go would click); a second pointer on it keeps it so until both go.
// A mouse over it draws it lighter; a disabled one or a lock keeps its look.
TEST_F(UiTest, PressedAndHoverLooksFollowThePointersAndLeaveTheColourAlone) {
    Button& a = button("a", nullptr, 0, 0, 200, 200);
    Button& b = button("b", nullptr, 400, 0, 200, 200);
    a.color = b.color = Color::rgb(100, 150, 200);
    const Color base = a.color;
    auto darker = [&](const Button& x) { return x.fillColor().r < base.r && x.fillColor().b < base.b; };
    auto lighter = [&](const Button& x) { return x.fillColor().r > base.r && x.fillColor().b > base.b; };

    ui.pointerDown(0, {100, 100});
    EXPECT_TRUE(a.pressed());
    EXPECT_TRUE(darker(a));
    EXPECT_EQ(a.fillColor().a, base.a);
    EXPECT_FALSE(b.pressed());
    ui.pointerMove(0, {500, 100});  // slid off onto b: neither looks pressed
    EXPECT_FALSE(a.pressed());
    EXPECT_FALSE(b.pressed());
    ui.pointerMove(0, {150, 100});  // back on a
    EXPECT_TRUE(a.pressed());
    ui.pointerDown(1, {120, 80});
    ui.pointerUp(0, {150, 100});
    EXPECT_TRUE(a.pressed()) << "the second touch still holds it";
    ui.pointerUp(1, {120, 80});
    EXPECT_FALSE(a.pressed());
    EXPECT_EQ(a.fillColor().r, base.r);
    EXPECT_EQ(a.color.r, base.r);
    EXPECT_EQ(clicks, (std::vector<std::string>{"a", "a"}));

    ui.pointerHover({450, 50});
    EXPECT_TRUE(b.hovered());
    EXPECT_TRUE(lighter(b));
    ui.pointerHover({50, 50});
    EXPECT_FALSE(b.hovered());
    EXPECT_TRUE(a.hovered());
    ui.pointerLeave();
    EXPECT_FALSE(a.hovered());
    EXPECT_EQ(a.fillColor().g, base.g);

    for (bool disabled : {true, false}) {
        a.interactable = !disabled;
        a.showsPress = disabled;  // the other way of keeping the look
        ui.pointerHover({50, 50});
        ui.pointerDown(0, {50, 50});
        EXPECT_EQ(a.fillColor().r, base.r) << disabled;
        ui.pointerUp(0, {50, 50});
        ui.pointerLeave();
    }
}

TEST_F(UiTest, APressHeldWhenTheEventsGoAwayLetsGo) {
    Button& a = button("a", nullptr, 0, 0, 200, 200);
    {
        UiEvents other(e);
        other.pointerDown(0, {100, 100});
        other.pointerHover({100, 100});
        EXPECT_TRUE(a.pressed());
    }
    EXPECT_FALSE(a.pressed());
    EXPECT_FALSE(a.hovered());
}

// ---------------------------------------------------------------- listeners

TEST_F(UiTest, SceneBoundListenersSurviveRemoveAllListeners) {
    Button& b = element("b", nullptr, 0, 0, 100, 100).addComponent<Button>();
    std::vector<std::string> calls;
    b.addListener([&] { calls.push_back("code"); });
    b.bindInScene([&] { calls.push_back("scene"); });
    EXPECT_EQ(b.listenerCount(), 2u);

    b.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "code"}));  // scene-bound first

    b.removeAllListeners();
    calls.clear();
    ui.clickAt(b.gameObject());
    EXPECT_EQ(calls, std::vector<std::string>{"scene"});
    EXPECT_EQ(b.listenerCount(), 1u);
}

TEST_F(UiTest, ListenerMayChangeTheListenersOrDestroyTheButtonWhileRunning) {
    Button& b = element("b", nullptr, 0, 0, 100, 100).addComponent<Button>();
    std::vector<std::string> calls;
    b.bindInScene([&] { calls.push_back("scene"); });
    b.addListener([&] {
        calls.push_back("first");
        b.removeAllListeners();  // and enough new ones that the list moves in memory
        for (const char* name : {"added", "added 2", "added 3"}) b.addListener([&calls, name] { calls.push_back(name); });
    });
    b.addListener([&] { calls.push_back("second"); });

    b.click();  // the click runs the listeners it started with
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "first", "second"}));
    calls.clear();
    b.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "added", "added 2", "added 3"}));

    b.addListener([&] { e.destroy(b.gameObject()); });
    b.addListener([&] { calls.push_back("after destroy"); });
    calls.clear();
    EXPECT_EQ(nameOf(ui.clickAt(b.gameObject())), "b");
    EXPECT_EQ(calls.back(), "after destroy");
    e.runFrame(1.0f / 60);
    EXPECT_EQ(e.find("b"), nullptr);
}

// ---------------------------------------------------------------- scroll view

std::vector<std::string>* g_stickEvents = nullptr;

// A joystick as the game writes one: hooks the three events, keeps the base behaviour.
class TestStick : public ScrollView {
public:
    void onPointerDown(const PointerEvent& ev) override {
        g_stickEvents->push_back("down");
        ScrollView::onPointerDown(ev);
    }
    void onDrag(const PointerEvent& ev) override {
        g_stickEvents->push_back("drag " + std::to_string(int(ev.delta.x)) + "," + std::to_string(int(ev.delta.y)));
        ScrollView::onDrag(ev);
    }
    void onPointerUp(const PointerEvent& ev) override {
        g_stickEvents->push_back("up");
        ScrollView::onPointerUp(ev);
    }
};

class ScrollViewTest : public UiTest {
protected:
    ScrollViewTest() {
        g_stickEvents = &events;
        GameObject& base = element("stick", nullptr, 100, 100, 400, 400);
        stick = &base.addComponent<TestStick>();
        GameObject& k = e.createObject("knob", &base);
        knob = &k.addComponent<UiRect>();
        knob->size = {120, 120};
        knob->position = {0, 0};
        k.addComponent<Panel>();  // the knob takes pointers itself; presses on it reach the stick
        stick->content = &k;
        stick->maxOffset = 150;
    }
    ~ScrollViewTest() override { g_stickEvents = nullptr; }

    std::vector<std::string> events;
    TestStick* stick = nullptr;
    UiRect* knob = nullptr;
};

TEST_F(ScrollViewTest, DragMovesTheContentWithinTheClampAndReleases) {
    ui.pointerDown(3, {300, 300});  // on the knob
    ui.pointerMove(3, {340, 330});
    EXPECT_TRUE(stick->dragging());
    EXPECT_FLOAT_EQ(knob->position.x, 40);
    EXPECT_FLOAT_EQ(knob->position.y, 30);

    ui.pointerMove(3, {640, 330});  // 340 to the right: clamped to 150 from rest
    EXPECT_NEAR(stick->contentOffset().length(), 150, 1e-3);
    ui.pointerMove(3, {300, 300});  // back over the press point: back to rest
    EXPECT_NEAR(stick->contentOffset().length(), 0, 1e-3);
    ui.pointerMove(3, {300, 200});
    ui.pointerUp(3, {300, 200});
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(events, (std::vector<std::string>{"down", "drag 40,30", "drag 300,0", "drag -340,-30", "drag 0,-100",
                                                 "up"}));
}

TEST_F(ScrollViewTest, SpringsBackWhileGameTimeStandsStill) {
    ui.pointerDown(0, {300, 300});
    ui.pointerMove(0, {400, 300});
    ui.pointerUp(0, {400, 300});
    ASSERT_FLOAT_EQ(stick->contentOffset().x, 100);

    e.time().timeScale = 0;  // e.g. a paused game: the stick must still settle
    float last = stick->contentOffset().length();
    for (int i = 0; i < 10; ++i) {
        e.runFrame(1.0f / 60);
        const float now = stick->contentOffset().length();
        EXPECT_LT(now, last) << "frame " << i;
        last = now;
    }
    for (int i = 0; i < 120; ++i) e.runFrame(1.0f / 60);
    EXPECT_EQ(stick->contentOffset(), Vec2{});
    EXPECT_EQ(knob->position, Vec2{});

    // Held content does not spring.
    ui.pointerDown(0, {300, 300});
    ui.pointerMove(0, {300, 380});
    for (int i = 0; i < 10; ++i) e.runFrame(1.0f / 60);
    EXPECT_FLOAT_EQ(stick->contentOffset().y, 80);
}

// ---------------------------------------------------------------- text fields

TEST_F(UiTest, TextFieldTakesFocusByClickAndEditsWholeCharacters) {
    GameObject& fieldObj = element("code", nullptr, 100, 100, 600, 100);
    InputField& field = fieldObj.addComponent<InputField>();
    element("elsewhere", nullptr, 100, 800, 600, 100).addComponent<Panel>();

    ui.textInput("lost");  // nothing focused yet
    ui.clickAt(fieldObj);
    EXPECT_TRUE(field.focused);
    ui.textInput("金币");
    ui.textInput("9\n");  // one line: control characters are dropped
    EXPECT_EQ(field.text, "金币9");
    ui.backspace();
    ui.backspace();
    EXPECT_EQ(field.text, "金");

    ui.clickAt(*e.find("elsewhere"));
    EXPECT_FALSE(field.focused);
    ui.textInput("x");
    ui.backspace();
    EXPECT_EQ(field.text, "金");
}

// ---------------------------------------------------------------- canvas fit

TEST(CanvasFitTest, LetterboxesWideAndTallWindows) {
    struct Case {
        int w, h;
        float scale, offX, offY;
    } cases[] = {
        {1080, 1920, 1.0f, 0, 0},
        {540, 960, 0.5f, 0, 0},
        {1920, 1080, 0.5625f, (1920 - 1080 * 0.5625f) / 2, 0},  // wide: bars left and right
        {540, 1200, 0.5f, 0, 120},                               // tall: bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        CanvasFit f = CanvasFit::forWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(f.scale, c.scale);
        EXPECT_FLOAT_EQ(f.offsetX, c.offX);
        EXPECT_FLOAT_EQ(f.offsetY, c.offY);
        // The canvas's top-left corner sits at the letterbox, its bottom-right opposite.
        const Vec2 tl = f.toPixel({0, kCanvasHeight}), br = f.toPixel({kCanvasWidth, 0});
        EXPECT_NEAR(tl.x, c.offX, 1e-3);
        EXPECT_NEAR(tl.y, c.offY, 1e-3);
        EXPECT_NEAR(br.x, c.w - c.offX, 1e-3);
        EXPECT_NEAR(br.y, c.h - c.offY, 1e-3);
        const Vec2 p = f.toCanvas(f.toPixel({123, 456}));
        EXPECT_NEAR(p.x, 123, 1e-2);
        EXPECT_NEAR(p.y, 456, 1e-2);
    }
    // y turns over: the window's top row is the canvas's top edge.
    EXPECT_NEAR(CanvasFit::forWindow(540, 960).toCanvas({270, 0}).y, kCanvasHeight, 1e-3);
}

}  // namespace
