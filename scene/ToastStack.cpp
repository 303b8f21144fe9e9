#include "scene/ToastStack.h"

#include <algorithm>

#include "JiaoBen/XinXi.h"
#include "platform/ui/Ui.h"

namespace scene {

namespace {

// The one child of a toast that is drawn: its strip.
eng::UiRect* stripOf(eng::GameObject& toast) {
    for (const eng::ObjectRef& c : toast.children())
        if (c && c->getComponent<eng::Panel>()) return c->getComponent<eng::UiRect>();
    return nullptr;
}

// The top of the highest shown button below `o`, or `best` when none is higher.
float highestButton(const eng::GameObject& o, float best) {
    for (const eng::ObjectRef& c : o.children()) {
        const eng::GameObject* g = c.get();
        if (!g || !g->activeSelf()) continue;
        if (g->getComponent<eng::Button>())
            if (auto* r = g->getComponent<eng::UiRect>()) best = std::max(best, r->rect().y + r->rect().h);
        best = highestButton(*g, best);
    }
    return best;
}

// Above the buttons of every open window beside the spawner.
float baseOver(const eng::GameObject& spawner, float fieldBase, float gap) {
    float base = fieldBase;
    const eng::GameObject* layer = spawner.parent();
    if (!layer) return base;
    for (const eng::ObjectRef& w : layer->children()) {
        if (!w || w.get() == &spawner || !w->activeSelf()) continue;
        const float top = highestButton(*w.get(), -1);
        if (top >= 0) base = std::max(base, top + gap);
    }
    return base;
}

}  // namespace

float ToastStack::base() const { return baseOver(gameObject(), fieldBase, gap); }

void ToastStack::onUpdate() {
    placed_.erase(std::remove_if(placed_.begin(), placed_.end(), [](const eng::ObjectRef& p) { return !p; }),
                  placed_.end());
    // The top of the newest strip placed so far.
    float lastTop = -1e30f;
    if (!placed_.empty())
        if (eng::UiRect* s = stripOf(*placed_.back().get())) lastTop = s->rect().y + s->rect().h;
    for (const eng::ObjectRef& c : gameObject().children()) {
        eng::GameObject* t = c.get();
        if (!t || !t->activeSelf() || !t->getComponent<XinXi>()) continue;
        if (std::find(placed_.begin(), placed_.end(), c) != placed_.end()) continue;
        eng::UiRect* s = stripOf(*t);
        if (!s) continue;
        const float bottom = s->rect().y;
        const float lift = std::max(0.0f, std::max(base(), lastTop + gap) - bottom);
        s->position.y += lift;
        placed_.push_back(c);
        lastTop = s->rect().y + s->rect().h;
    }
}

}  // namespace scene
