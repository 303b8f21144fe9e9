/*
 * Places the visible strips of the toasts once a frame, in child order, each above the one before.
 * For each toast onUpdate starts from where the strip is now, then lets rightEdge narrow it beside
 * cards and clearOf lift it over window content until both agree. keepClear supplies the window
 * rectangles, at most once a frame. placed_ carries birth time, width and last root height between
 * frames, which is what lets a strip hold still or stay narrow.
 */
#include "scene/ToastStack.h"

#include <algorithm>

#include "JiaoBen/XinXi.h"

namespace scene {

namespace {

// The one child of a toast that is drawn: its strip.
eng::GameObject* stripOf(eng::GameObject& toast) {
    // Takes the first child with a Panel. Without one the result is null and onUpdate skips the
    // toast.
    for (const eng::ObjectRef& c : toast.children())
        if (c && c->getComponent<eng::Panel>()) return c.get();
    return nullptr;
}

// Looks only at descendants, not at the object itself. A hidden or dying child rules out its whole
// subtree.
bool hasShownGraphicBelow(const eng::GameObject& o) {
    for (const eng::ObjectRef& c : o.children()) {
        const eng::GameObject* g = c.get();
        if (!g || !g->activeSelf() || g->destroying()) continue;
        if (g->getComponent<eng::Graphic>() || hasShownGraphicBelow(*g)) return true;
    }
    return false;
}

// What a window shows: its texts, its buttons and the shapes that hold
// nothing; the frames and rows they sit on are left out, so a free band of
// a window counts as free. A frame (an edged panel holding content) lends
// its top edge, so a strip above a window clears its border too.
void collectContent(const eng::GameObject& o, std::vector<eng::Rect>& out, std::vector<eng::Rect>& frames) {
    if (!o.activeSelf() || o.destroying()) return;
    if (const auto* r = o.getComponent<eng::UiRect>()) {
        const auto* label = o.getComponent<eng::Label>();
        const auto* graphic = o.getComponent<eng::Graphic>();
        const auto* panel = o.getComponent<eng::Panel>();
        const bool holds = hasShownGraphicBelow(o);
        const eng::Rect rect = r->rect();
        // An empty label adds nothing, and a plain panel that holds content is skipped while its
        // children are still visited below.
        if ((label && !label->text.empty()) || o.getComponent<eng::Button>() || (graphic && !label && !holds))
            out.push_back(rect);
        else if (panel && holds && panel->outlineWidth > 0 && panel->outline.a > 0) {
            // y grows upwards, so a frame at y 100 with height 400 and outline 6 gives a band from
            // 494 to 500.
            out.push_back({rect.x, rect.y + rect.h - panel->outlineWidth, rect.w, panel->outlineWidth});
            frames.push_back(rect);
        }
    }
    for (const eng::ObjectRef& c : o.children())
        if (const eng::GameObject* g = c.get()) collectContent(*g, out, frames);
}

// Touching ends do not meet: 0 to 10 and 10 to 20 are apart. clearOf relies on this, as a strip
// lifted to exactly one gap above a rectangle must count as clear.
bool meets(float a0, float a1, float b0, float b1) { return a0 < b1 && b0 < a1; }

}  // namespace

// Windows are the active siblings of this object, so without a parent the list is empty. frames
// may be null.
std::vector<eng::Rect> ToastStack::keepClear(std::vector<eng::Rect>* frames) const {
    std::vector<eng::Rect> out, edged;
    if (const eng::GameObject* layer = gameObject().parent())
        for (const eng::ObjectRef& w : layer->children())
            if (w && w.get() != &gameObject() && w->activeSelf()) collectContent(*w.get(), out, edged);
    if (frames) *frames = std::move(edged);
    return out;
}

float ToastStack::clearOf(const std::vector<eng::Rect>& rects, float y, float h, float rise, float x0,
                          float x1) const {
    // Lifting past one rectangle can run into another already checked, so the list is scanned
    // again until nothing moves, with a bound on the passes. With y 100, h 40, gap 10 and no rise,
    // a rectangle from 120 to 170 lifts the strip to 180.
    for (size_t pass = 0; pass <= rects.size(); ++pass) {
        bool moved = false;
        for (const eng::Rect& k : rects) {
            if (!meets(x0, x1, k.x, k.x + k.w) || !meets(y - gap, y + h + rise + gap, k.y, k.y + k.h)) continue;
            y = k.y + k.h + gap;
            moved = true;
        }
        if (!moved) break;
    }
    return y;
}

float ToastStack::rightEdge(float y, float reach, float x1, const std::vector<eng::Rect>& frames) const {
    for (const eng::ObjectRef& c : besideCards) {
        const eng::GameObject* card = c.get();
        if (!card || !card->activeInHierarchy()) continue;
        // An active card must have a UiRect, as it is read without a test.
        const eng::Rect r = card->getComponent<eng::UiRect>()->rect();
        if (std::any_of(frames.begin(), frames.end(), [&](const eng::Rect& f) { return f.contains(r.center()); }))
            continue;  // behind a window: nothing of it to read
        if (meets(y - gap, y + reach + gap, r.y, r.y + r.h) && r.x < x1) x1 = std::min(x1, r.x - gap);
    }
    return x1;
}

void ToastStack::onUpdate() {
    // Drops entries whose toast is gone before any lookup below.
    placed_.erase(std::remove_if(placed_.begin(), placed_.end(), [](const Placed& p) { return !p.toast; }),
                  placed_.end());
    const eng::Time& time = engine().time();
    std::vector<eng::Rect> keep, frames;
    bool kept = false;
    float lastTop = -1e30f;
    for (const eng::ObjectRef& c : gameObject().children()) {
        eng::GameObject* t = c.get();
        if (!t || !t->activeSelf() || t->destroying() || !t->getComponent<XinXi>()) continue;
        eng::GameObject* stripObj = stripOf(*t);
        auto* strip = stripObj ? stripObj->getComponent<eng::UiRect>() : nullptr;
        if (!strip) continue;
        const auto* own = t->getComponent<eng::UiRect>();
        const float rootY = own ? own->rect().y : 0;
        auto it = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.toast == c; });
        const bool fresh = it == placed_.end();
        if (fresh) it = placed_.insert(placed_.end(), Placed{c, time.time, strip->size.x, rootY});
        // Gathered for the first toast that needs placing and shared by the rest, so a frame
        // without toasts does no window search.
        if (!kept) keep = keepClear(&frames), kept = true;
        // Over a window a strip holds still: it takes back what its toast rose.
        const bool holding = !keep.empty();
        // If the root rose from 300 to 303, the strip goes down by 3 and stays put on screen. This
        // must come before rootY is updated and before the strip's rectangle is read. A fresh
        // toast has a difference of zero.
        if (holding) strip->position.y -= rootY - it->rootY;
        it->rootY = rootY;
        const bool rising = !holding && time.timeScale > 0 && !time.held;

        const eng::Rect r = strip->rect();
        const float h = r.h;
        const float left = r.x;
        // The rise still to come: at speed 50 and lifetime 2, a toast 0.5 seconds old has 75 left.
        // Reserving it now avoids narrowing in steps on the way up.
        const float rise = rising ? riseSpeed * static_cast<float>(std::max(0.0, lifetime - (time.time - it->born))) : 0;
        float y = std::max(fresh ? std::max(r.y, fieldBase) : r.y, lastTop + gap);
        float right = left + it->width;
        // Height and width depend on each other: a lift can bring other cards alongside, and a new
        // right edge can change which rectangles are met. Four passes at most; clearOf returns y
        // untouched when nothing is in the way, so the exact comparison works.
        for (int pass = 0; pass < 4; ++pass) {
            // Cards never squeeze a strip below twice its height.
            right = std::max(left + h * 2, rightEdge(y, h + rise, left + it->width, frames));
            const float clear = clearOf(keep, y, h, rise, left, right);
            if (clear == y) break;
            y = clear;
        }
        // Only up, and only narrower: a strip never jumps back.
        if (y > r.y) strip->position.y += y - r.y;
        const float w = std::min(it->width, right - left);
        if (w < strip->size.x) {
            // Going from 300 to 260 wide moves the position 20 left, half the loss.
            strip->position.x -= (strip->size.x - w) * 0.5f;  // the left edge stays
            strip->size.x = w;
            for (const eng::ObjectRef& k : stripObj->children())
                if (auto* tr = k ? k->getComponent<eng::UiRect>() : nullptr) tr->size.x = std::max(0.0f, w - h);
        }
        it->width = strip->size.x;
        // The next strip in the list starts at least one gap above this.
        lastTop = std::max(y, r.y) + h;
    }
}

}  // namespace scene
