#include "LvBaoShi.h"

#include <cmath>

namespace {

constexpr float kLifetime = 1.7f;
constexpr float kRestSeconds = 0.7f;
constexpr float kFlightSpeed = 700;

// The craft by its tag, kept while it still holds (see DiRen).
eng::GameObject* findCraft(eng::Engine& e) {
    static eng::ObjectRef cached;
    eng::GameObject* o = cached.get();
    if (o && !o->destroying() && o->compareTag("Player") && o->activeInHierarchy()) return o;
    o = e.findWithTag("Player");
    cached = o;
    return o;
}

}  // namespace

void LvBaoShi::onStart() { engine().destroy(gameObject(), kLifetime); }

void LvBaoShi::onUpdate() {
    player = findCraft(engine());
    // Each frame's step runs a rest later, so the gem waits, then flies.
    invoke("yidong", kRestSeconds);
}

void LvBaoShi::yidong() {
    eng::GameObject* craft = player.get();
    if (!craft) return;
    eng::Vec3 from = transform().position();
    eng::Vec3 to = craft->transform().position();
    float step = kFlightSpeed * engine().time().deltaTime;
    float dx = to.x - from.x, dy = to.y - from.y;
    float sq = dx * dx + dy * dy;
    if (sq == 0 || sq <= step * step) {
        transform().setPosition({to.x, to.y, 0});
        return;
    }
    float dist = std::sqrt(sq);
    transform().setPosition({from.x + dx / dist * step, from.y + dy / dist * step, 0});
}

const eng::ClassInfo& LvBaoShi::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<LvBaoShi>("LvBaoShi", {{"yidong", &LvBaoShi::yidong}});
    return info;
}
