/*
 * Lays UI rectangles out on a fixed-size canvas and routes touches, pointers and typed text to the
 * objects on it. TouchFeed turns window pixels into canvas points through CanvasFit and calls
 * UiEvents, which keeps one Press per pointer id from down to up. The down fixes the press's
 * target and scroll view by a hit test over the list from collectUi, and later moves and the up go
 * to these same objects. Between drags, ScrollView::onUpdate springs displaced content back to its
 * rest position.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr Rect kCanvasRect{0, 0, kCanvasWidth, kCanvasHeight};
constexpr int kClickPointer = -1000;  // clickAt's own pointer, apart from real ones

// The pivot is the point of the rectangle that lands on the anchor point plus position. In a
// parent 100 by 50 at the origin, anchor and pivot (1, 1), position (-10, -10) and size (20, 10)
// give x = 90 - 20 = 70 and y = 40 - 10 = 30.
Rect placeIn(const UiRect& r, const Rect& parent) {
    const float ax = parent.x + parent.w * r.anchor.x + r.position.x;
    const float ay = parent.y + parent.h * r.anchor.y + r.position.y;
    return {ax - r.pivot.x * r.size.x, ay - r.pivot.y * r.size.y, r.size.x, r.size.y};
}

// Lists parents before their children and earlier siblings before later ones; hitTest relies on
// this order. An object without a UiRect adds no graphics and hands its children the whole canvas,
// which matches what UiRect::rect() computes.
void visit(GameObject& o, const Rect& parentRect, std::vector<UiItem>& out) {
    if (!o.activeSelf() || o.destroying()) return;
    UiRect* ur = o.getComponent<UiRect>();
    const Rect mine = ur ? placeIn(*ur, parentRect) : kCanvasRect;
    if (ur)
        for (auto& c : o.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back({g, mine});
    for (const ObjectRef& k : o.children())
        if (GameObject* ch = k.get()) visit(*ch, mine, out);
}

ScrollView* scrollViewOf(GameObject* o) {
    for (; o; o = o->parent())
        if (auto* sv = o->getComponent<ScrollView>()) return sv;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- layout

GameObject& createUiObject(Engine& e, std::string name, GameObject* parent, Vec2 position, Vec2 size, Vec2 anchor) {
    GameObject& o = e.createObject(std::move(name), parent);
    auto& r = o.addComponent<UiRect>();
    r.anchor = anchor;
    // With pivot equal to anchor, anchor (1, 1) and position zero put the object flush inside its
    // parent's corner.
    r.pivot = anchor;
    r.position = position;
    r.size = size;
    return o;
}

Rect UiRect::rect() const {
    Rect parent = kCanvasRect;
    if (GameObject* p = gameObject().parent())
        if (UiRect* pr = p->getComponent<UiRect>()) parent = pr->rect();
    return placeIn(*this, parent);
}

void collectUi(const Engine& engine, std::vector<UiItem>& out) {
    out.clear();
    engine.forEachObject([&](GameObject& o) {
        // Roots only: visit() descends by itself, so starting at children too would list them
        // twice.
        if (!o.parent()) visit(o, kCanvasRect, out);
    });
}

void TouchFeed::touch(Engine& engine, UiEvents& ui, int64_t finger, TouchPoint::Phase phase, Vec2 pos,
                      const CanvasFit& fit) {
    const bool began = phase == TouchPoint::Phase::Began;
    int id = -1;
    for (auto& [f, ours] : fingers_)
        if (f == finger) id = ours;
    if (id < 0) {
        if (!began) return;  // a finger that went down elsewhere
        // Takes the smallest free id from 1 up: with 1 and 3 in use, a new finger gets 2.
        id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& p) { return p.second == id; })) ++id;
        fingers_.emplace_back(finger, id);
    }
    auto& touches = engine.input().touches;
    auto it = std::find_if(touches.begin(), touches.end(), [&](const TouchPoint& t) { return t.id == id; });
    // A lifted finger's entry stays until settle(), so a new finger given the same id meanwhile
    // reuses that entry instead of adding a second one.
    if (it == touches.end()) it = touches.insert(touches.end(), TouchPoint{id, phase, pos});
    it->phase = phase;
    it->position = pos;
    const Vec2 c = fit.toCanvas(pos);
    if (began) ui.pointerDown(id, c);
    else if (phase == TouchPoint::Phase::Moved) ui.pointerMove(id, c);
    else {
        ui.pointerUp(id, c);
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](auto& p) { return p.second == id; }),
                       fingers_.end());
    }
}

void TouchFeed::settle(InputState& in) {
    auto& touches = in.touches;
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [](const TouchPoint& t) {
                                     return t.phase == TouchPoint::Phase::Ended ||
                                            t.phase == TouchPoint::Phase::Canceled;
                                 }),
                  touches.end());
    // A finger that sends no event before the next settle() thus reads as Stationary, not as Began
    // or Moved again.
    for (TouchPoint& t : touches) t.phase = TouchPoint::Phase::Stationary;
}

CanvasFit CanvasFit::forWindow(int w, int h) {
    CanvasFit f;
    const float fw = static_cast<float>(std::max(w, 0)), fh = static_cast<float>(std::max(h, 0));
    // The smaller ratio fits the whole canvas, and the offsets split the spare space evenly: a
    // window of canvas height and twice its width gets scale 1 and half a canvas width on either
    // side. The floor keeps toCanvas() from dividing by zero in an empty window.
    f.scale = std::max(std::min(fw / kCanvasWidth, fh / kCanvasHeight), 1e-6f);
    f.offsetX = (fw - kCanvasWidth * f.scale) * 0.5f;
    f.offsetY = (fh - kCanvasHeight * f.scale) * 0.5f;
    return f;
}

// Window y grows downwards and canvas y upwards, so the pixel row at offsetY maps to
// kCanvasHeight. toPixel() is the inverse.
Vec2 CanvasFit::toCanvas(Vec2 pixel) const {
    return {(pixel.x - offsetX) / scale, kCanvasHeight - (pixel.y - offsetY) / scale};
}

Vec2 CanvasFit::toPixel(Vec2 canvas) const {
    return {offsetX + canvas.x * scale, offsetY + (kCanvasHeight - canvas.y) * scale};
}

// ---------------------------------------------------------------- button

Color Button::fillColor() const {
    if (!showsPress || !interactable) return color;
    // Towards black while held, towards white under a mouse; the alpha stays.
    const float k = pressed() ? -0.3f : hovered() ? 0.12f : 0.0f;
    if (k == 0) return color;
    // A channel of 0.5 becomes 0.5 * 0.7 = 0.35 when pressed and 0.5 + 0.5 * 0.12 = 0.56 when
    // hovered.
    auto mix = [k](float c) { return k < 0 ? c * (1 + k) : c + (1 - c) * k; };
    return {mix(color.r), mix(color.g), mix(color.b), color.a};
}

void Button::click() {
    // Copies: a listener may add or remove listeners, or tear down this button.
    std::vector<Listener> scene = sceneListeners_;
    // Both lists are copied before the first call, so a listener removed by another still runs in
    // this click and one added waits for the next.
    std::vector<Listener> code = codeListeners_;
    for (auto& l : scene)
        if (l) l();
    for (auto& l : code)
        if (l) l();
}

// ---------------------------------------------------------------- scroll view

UiRect* ScrollView::contentRect() const {
    GameObject* c = content.get();
    return c ? c->getComponent<UiRect>() : nullptr;
}

void ScrollView::captureRest() {
    UiRect* r = contentRect();
    // Rest is taken once per content, before place() moves it; taking it again later would make a
    // dragged position the new rest.
    if (!r || restOf_ == content) return;
    restOf_ = content;
    rest_ = r->position;
    velocity_ = {};
}

Vec2 ScrollView::restPosition() const {
    // Until captureRest() has seen this content, its current position counts as rest and the
    // offset is zero.
    if (restOf_ == content) return rest_;
    UiRect* r = contentRect();
    return r ? r->position : Vec2{};
}

Vec2 ScrollView::contentOffset() const {
    UiRect* r = contentRect();
    return r ? r->position - restPosition() : Vec2{};
}

void ScrollView::place(Vec2 offset) {
    UiRect* r = contentRect();
    if (!r) return;
    // A negative maxOffset means no limit. With 100, an offset of (300, 400) has length 500 and
    // shrinks to (60, 80), keeping its direction.
    if (maxOffset >= 0) {
        const float len = offset.length();
        if (len > maxOffset && len > 0) offset = offset * (maxOffset / len);
    }
    r->position = rest_ + offset;
}

void ScrollView::onPointerDown(const PointerEvent&) {
    captureRest();
    dragging_ = true;
    // Starting from the present offset lets a press catch content that is still springing back
    // without a jump.
    dragStart_ = contentOffset();
    dragMoved_ = {};
    velocity_ = {};
}

void ScrollView::onDrag(const PointerEvent& e) {
    // The qualified name bypasses virtual dispatch, so a subclass's own onPointerDown is not run
    // here.
    if (!dragging_) ScrollView::onPointerDown(e);  // a drag without a down (a subclass skipped the base)
    // Follows the pointer's whole path, so after running into the clamp the
    // content turns with the pointer instead of lagging behind it.
    dragMoved_ = dragMoved_ + e.delta;
    place(dragStart_ + dragMoved_);
}

void ScrollView::onPointerUp(const PointerEvent&) { dragging_ = false; }

void ScrollView::onUpdate() {
    if (dragging_) return;
    captureRest();
    UiRect* r = contentRect();
    if (!r) return;
    Vec2 off = contentOffset();
    if (off == Vec2{} && velocity_ == Vec2{}) return;
    // Unscaled: the stick must settle while the game's time stands still.
    const float dt = engine().time().unscaledDeltaTime;
    // Written as a negation so that NaN also takes this branch and snaps to rest.
    if (!(elasticity > 0)) {
        r->position = rest_;
        velocity_ = {};
        return;
    }
    if (!(dt > 0)) return;
    // A critically damped spring towards rest, time constant `elasticity`.
    const float omega = 2.0f / elasticity;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec2 temp = (velocity_ + off * omega) * dt;
    velocity_ = (velocity_ - temp * omega) * decay;
    off = (off + temp) * decay;
    // The decay only approaches zero, so the last bit is cut off; after that the early return
    // above applies.
    if (off.length() < 0.01f && velocity_.length() < 0.1f) {
        off = {};
        velocity_ = {};
    }
    r->position = rest_ + off;
}

// ---------------------------------------------------------------- events

UiEvents::~UiEvents() {
    // The hold count and hover flag live in the buttons, which may outlast this object and would
    // otherwise stay lit.
    for (Press& p : presses_) hold(p, false);
    setHovered(nullptr);
}

// holds_ is a count, so with two fingers on one button, lifting one leaves it at 1. The holding
// flag lets each press count at most once; if the button is gone, just the flag is cleared.
void UiEvents::hold(Press& p, bool on) {
    if (p.holding == on) return;
    GameObject* o = p.target.get();
    auto* b = o ? o->getComponent<Button>() : nullptr;
    if (on && !b) return;
    p.holding = on;
    if (b) b->holds_ += on ? 1 : -1;
}

void UiEvents::setHovered(GameObject* o) {
    GameObject* old = hovered_.get();
    if (old == o) return;
    if (old)
        if (auto* b = old->getComponent<Button>()) b->hovered_ = false;
    auto* b = o ? o->getComponent<Button>() : nullptr;
    // Objects other than buttons are stored as no hover at all.
    hovered_ = ObjectRef(b ? o : nullptr);
    if (b) b->hovered_ = true;
}

void UiEvents::pointerHover(Vec2 p) { setHovered(hitTest(p)); }

void UiEvents::pointerLeave() { setHovered(nullptr); }

GameObject* UiEvents::hitTest(Vec2 p) const {
    std::vector<UiItem> items;
    collectUi(engine_, items);
    // Walks from the last item back, so the topmost raycast target wins and blocks what lies
    // beneath, even if it does nothing itself.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->graphic->raycastTarget && it->rect.contains(p)) return &it->graphic->gameObject();
    return nullptr;
}

UiEvents::Press* UiEvents::findPress(int id) {
    for (Press& p : presses_)
        if (p.id == id) return &p;
    return nullptr;
}

void UiEvents::setFocus(GameObject* field) {
    GameObject* old = focused_.get();
    if (old == field) return;
    if (old)
        if (auto* f = old->getComponent<InputField>()) f->focused = false;
    focused_ = ObjectRef(field);
    if (field)
        if (auto* f = field->getComponent<InputField>()) f->focused = true;
}

void UiEvents::pointerDown(int id, Vec2 p) {
    for (Press& q : presses_)
        if (q.id == id) hold(q, false);
    presses_.erase(std::remove_if(presses_.begin(), presses_.end(), [id](const Press& q) { return q.id == id; }),
                   presses_.end());
    GameObject* hit = hitTest(p);
    // A press anywhere but on an input field takes the focus away.
    setFocus(hit && hit->getComponent<InputField>() ? hit : nullptr);
    ScrollView* sv = scrollViewOf(hit);
    presses_.push_back({id, ObjectRef(hit), p, p, false, sv ? ObjectRef(&sv->gameObject()) : ObjectRef(), false});
    hold(presses_.back(), true);
    if (sv) sv->onPointerDown({id, p, {}, p});
}

void UiEvents::pointerMove(int id, Vec2 p) {
    Press* press = findPress(id);
    if (!press) return;
    const Vec2 delta = p - press->last;
    press->last = p;
    // A held button looks pressed only while the pointer is still on it,
    // as only then would letting go click it.
    if (GameObject* t = press->target.get(); t && t->getComponent<Button>()) hold(*press, hitTest(p) == t);
    const Vec2 start = press->start;
    // The scroll view chosen at the down keeps receiving the drag even when the pointer has left
    // it.
    GameObject* svObj = press->scroll.get();
    if (!svObj) return;
    press->dragging = true;
    if (auto* sv = svObj->getComponent<ScrollView>()) sv->onDrag({id, p, delta, start});
}

void UiEvents::pointerUp(int id, Vec2 p) {
    Press* found = findPress(id);
    if (!found) return;
    hold(*found, false);
    const Press press = *found;  // removed first: the handlers below may press again
    presses_.erase(presses_.begin() + (found - presses_.data()));
    if (GameObject* svObj = press.scroll.get())
        if (auto* sv = svObj->getComponent<ScrollView>()) sv->onPointerUp({id, p, p - press.last, press.start});
    // Looked up after the scroll view's handler, which may have destroyed or deactivated the
    // target.
    GameObject* target = press.target.get();
    if (!target || target->destroying() || !target->activeInHierarchy()) return;
    auto* button = target->getComponent<Button>();
    // The release must hit the same object as the down, so sliding off a button before letting go
    // cancels the click.
    if (!button || hitTest(p) != target) return;
    if (button->interactable) button->click();
}

// Sends a real down and up at the object's centre, so whatever covers that point takes the click
// instead. Returns the object that took it, or null if there was none or the click destroyed it.
GameObject* UiEvents::clickAt(GameObject& obj) {
    UiRect* r = obj.getComponent<UiRect>();
    if (!r) return nullptr;
    const Vec2 c = r->rect().center();
    GameObject* took = hitTest(c);
    ObjectRef tookRef(took);
    pointerDown(kClickPointer, c);
    pointerUp(kClickPointer, c);
    return tookRef.get();
}

void UiEvents::textInput(const std::string& utf8) {
    GameObject* o = focused_.get();
    if (!o || !o->activeInHierarchy()) {
        setFocus(nullptr);
        return;
    }
    auto* f = o->getComponent<InputField>();
    if (!f) return;
    for (char ch : utf8)
        if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f) f->text.push_back(ch);  // one line, no controls
}

void UiEvents::backspace() {
    GameObject* o = focused_.get();
    if (!o || !o->activeInHierarchy()) {
        setFocus(nullptr);
        return;
    }
    auto* f = o->getComponent<InputField>();
    if (!f || f->text.empty()) return;
    // Drop one whole UTF-8 character: its continuation bytes, then its lead byte.
    std::string& t = f->text;
    while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
    // For "aé", bytes 61 C3 A9, the loop removes A9 and this line C3, which leaves "a".
    if (!t.empty()) t.pop_back();
}

}  // namespace eng
