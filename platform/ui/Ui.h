// The retained user interface: a portrait canvas of 1080 x 1920 reference
// units, rect layout by anchor / pivot / size, and the elements the game
// shows and hides by object (labels, buttons, images with a fill, panels,
// text fields, and a scroll-view whose content can be dragged).
//
// UI objects are ordinary scene objects under an object with a Canvas; their
// drawing order follows the hierarchy (later siblings draw on top). Pointer
// events go to the topmost shown element under the pointer that takes
// pointers (raycastTarget); an element on top takes the click and whatever
// lies under it gets nothing. A hidden element neither takes nor blocks.
//
// Depends on: Engine. Offers: UI components and the event system.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

constexpr float kCanvasWidth = 1080.0f;
constexpr float kCanvasHeight = 1920.0f;

// Canvas units: origin at the canvas's bottom-left corner, y up.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// Marks the root of the UI. One per scene.
class Canvas final : public Component {
public:
    Canvas() { noFrameHooks_ = true; }
};

// Placement inside the parent's rect (the canvas for top-level elements):
// the anchor point (0..1 of the parent rect) plus `position` is where the
// element's pivot (0..1 of its own size) sits.
class UiRect final : public Component {
public:
    UiRect() { noFrameHooks_ = true; }
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;  // canvas units from the anchor point
    Vec2 size{100, 100};
    // The element's rect in canvas units (computed through its parents).
    Rect rect() const;
};

// A new UI object under `parent`: its rect of `size` lies `position` canvas
// units from the parent's `anchor` corner, pivoted on the same corner.
GameObject& createUiObject(Engine& e, std::string name, GameObject* parent, Vec2 position, Vec2 size,
                           Vec2 anchor = {0, 0});

// Anything drawn in the UI. Needs a UiRect on the same object. Takes no
// frame hooks unless a subclass says otherwise (as ScrollView does).
class Graphic : public Component {
public:
    Graphic() { noFrameHooks_ = true; }
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // takes (and so blocks) pointer events
};

// A filled rectangle, optionally with rounded corners and an outline.
class Panel : public Graphic {
public:
    float cornerRadius = 0;
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;
    // The fill as drawn now: `color`, unless a subclass shows a state in it.
    virtual Color fillColor() const { return color; }
};

// A filled shape whose visible part can be cut horizontally from the left.
class Image final : public Graphic {
public:
    float fillAmount = 1;  // 0..1, clamped when drawn
    float cornerRadius = 0;
    void setFillAmount(float f) { fillAmount = f; }
};

enum class TextAlign { Left, Center, Right };

class Label final : public Graphic {
public:
    Label() { raycastTarget = false; }
    std::string text;  // UTF-8; "\n" breaks lines
    float fontSize = 40;  // canvas units
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // Drawn smaller when it would not fit its rect, so a long value shows
    // whole instead of running over its box.
    bool shrinkToFit = true;
    void setText(std::string t) { text = std::move(t); }
};

// A clickable element; draws as a Panel (with its label as a child object).
// While a pointer holds it down (and stays on it) it draws darker, while a
// mouse rests over it lighter; `color` itself never changes, so whatever
// paints it (a dimmed price) keeps its own look underneath.
class Button final : public Panel {
public:
    using Listener = std::function<void()>;
    bool interactable = true;
    bool showsPress = true;  // false: no pressed or hover look (a lock that only explains itself)
    bool pressed() const { return holds_ > 0; }
    bool hovered() const { return hovered_; }
    Color fillColor() const override;
    // Listeners bound when the scene is built; they survive removeAllListeners.
    void bindInScene(Listener l) { sceneListeners_.push_back(std::move(l)); }
    // Listeners added by code.
    void addListener(Listener l) { codeListeners_.push_back(std::move(l)); }
    void removeAllListeners() { codeListeners_.clear(); }
    size_t listenerCount() const { return sceneListeners_.size() + codeListeners_.size(); }
    // Calls every listener, scene-bound first (what a click does).
    void click();

private:
    friend class UiEvents;
    std::vector<Listener> sceneListeners_;
    std::vector<Listener> codeListeners_;
    int holds_ = 0;  // pointers held down on it, over it
    bool hovered_ = false;
};

// A single-line text field. Keyboard text goes to the focused field.
class InputField final : public Panel {
public:
    std::string text;
    std::string placeholder;
    float fontSize = 40;
    bool focused = false;
    Color textColor{0.1f, 0.1f, 0.1f, 1};
    Color placeholderColor{0.5f, 0.5f, 0.5f, 1};
};

struct PointerEvent {
    int pointerId = 0;
    Vec2 position;  // canvas units
    Vec2 delta;     // since the previous drag event
    Vec2 pressPosition;
};

// A viewport whose content child (`content`, e.g. a joystick knob) follows
// the pointer while dragged and springs back elastically on release.
// Subclasses hook the three events; call the base to keep the behaviour.
class ScrollView : public Panel {
public:
    ScrollView() { noFrameHooks_ = false; }
    ObjectRef content;       // the dragged child, positioned by its UiRect
    float elasticity = 0.1f; // seconds-ish time constant of the spring back
    float maxOffset = -1;    // clamp of the content's offset from the centre; <0 none

    virtual void onPointerDown(const PointerEvent& e);
    virtual void onDrag(const PointerEvent& e);
    virtual void onPointerUp(const PointerEvent& e);
    void onUpdate() override;  // the elastic return while not dragged
    bool dragging() const { return dragging_; }
    Vec2 contentOffset() const;  // the content's offset from its rest position
    // Where the content sits when left alone: its position when first seen.
    Vec2 restPosition() const;

private:
    UiRect* contentRect() const;
    void captureRest();
    void place(Vec2 offset);

    bool dragging_ = false;
    ObjectRef restOf_;  // the content the rest position belongs to
    Vec2 rest_;
    Vec2 dragStart_, dragMoved_;
    Vec2 velocity_;
};

// Routes pointer events (canvas units) to the UI. One per engine; the window
// backend and the scenario driver feed it.
class UiEvents {
public:
    explicit UiEvents(Engine& engine) : engine_(engine) {}
    ~UiEvents();  // lets go of every held press and hover
    UiEvents(const UiEvents&) = delete;
    UiEvents& operator=(const UiEvents&) = delete;
    // The topmost shown element taking pointers at p (canvas units), or nullptr.
    GameObject* hitTest(Vec2 p) const;
    void pointerDown(int id, Vec2 p);
    void pointerMove(int id, Vec2 p);
    void pointerUp(int id, Vec2 p);
    // A mouse moving with no button down: the button under it shows its hover
    // look. pointerLeave: the mouse left the window.
    void pointerHover(Vec2 p);
    void pointerLeave();
    // A click at the centre of obj, as a player's: down then up. Returns the
    // object that took it (obj itself or what covers it), or nullptr.
    GameObject* clickAt(GameObject& obj);
    // Keyboard text for the focused field.
    void textInput(const std::string& utf8);
    void backspace();
    GameObject* focusedField() const { return focused_.get(); }

private:
    struct Press {
        int id;
        ObjectRef target;
        Vec2 start, last;
        bool dragging;
        ObjectRef scroll;  // the ScrollView the press began in, if any
        bool holding;      // counted in the target button's holds
    };
    Press* findPress(int id);
    void setFocus(GameObject* field);
    // Counts (or stops counting) the press in its button's pressed look.
    static void hold(Press& p, bool on);
    void setHovered(GameObject* o);
    Engine& engine_;
    std::vector<Press> presses_;
    ObjectRef focused_;
    ObjectRef hovered_;
};

// Every shown Graphic in drawing order (depth-first through the hierarchy,
// roots in creation order, children in order, so later ones lie on top)
// with its rect. Graphics without a UiRect are left out.
struct UiItem {
    Graphic* graphic;
    Rect rect;
};
void collectUi(const Engine& engine, std::vector<UiItem>& out);

// A device's touches, for the window and the page alike: each finger gets our
// id (1, 2, ...; 0 is the mouse, the lowest free one for a new finger), the
// touch list in engine.input() follows its phases, and UiEvents hears of it.
class TouchFeed {
public:
    // One finger's event at `pos` (window pixels, y down).
    void touch(Engine& engine, UiEvents& ui, int64_t finger, TouchPoint::Phase phase, Vec2 pos,
               const struct CanvasFit& fit);
    // After a frame has seen them: ended touches go, the rest hold still until they move.
    static void settle(InputState& in);

private:
    std::vector<std::pair<int64_t, int>> fingers_;  // device finger -> our id
};

// Window pixels <-> canvas units for a window of w x h pixels: the canvas is
// scaled uniformly to fit and centred (letterboxed).
struct CanvasFit {
    float scale = 0.5f;   // pixels per canvas unit
    float offsetX = 0, offsetY = 0;  // pixels of the letterbox on the left / top
    static CanvasFit forWindow(int w, int h);
    Vec2 toCanvas(Vec2 pixel) const;   // pixel (y down) -> canvas (y up)
    Vec2 toPixel(Vec2 canvas) const;
};

}  // namespace eng
