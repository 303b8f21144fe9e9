/*
 * Ends the gem's life 1.7 seconds after its start, which leaves about one second of flight once
 * the 0.7-second rest is over.
 */
#include "JiaoBen/LvBaoShi.h"

#include <cmath>

#include "JiaoBen/Player.h"

namespace {

constexpr float kLifetime = 1.7f;
constexpr float kRestSeconds = 0.7f;
constexpr float kFlightSpeed = 700;

}  // namespace

void LvBaoShi::onStart() { engine().destroy(gameObject(), kLifetime); }

void LvBaoShi::onUpdate() {
    Player* craft = Player::player();
    player = craft ? &craft->gameObject() : nullptr;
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
    // Landing on the craft when it lies within one step prevents an overshoot, and returning here
    // keeps a zero distance out of the division below. A 0.02 s frame gives a step of 14 units.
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
