/*
 * Moves its object towards a target in x and y, writes z as 0, and sets its own speed to 0 once
 * close.
 */
#include "JiaoBen/DiRenYiDong.h"

#include <cmath>

void DiRenYiDong::onUpdate() {
    eng::GameObject* target = player.get();
    if (!target) return;
    eng::Vec3 to = target->transform().position();
    eng::Vec3 from = transform().position();
    float step = speed * engine().time().deltaTime;
    float dx = to.x - from.x, dy = to.y - from.y;
    float sq = dx * dx + dy * dy;
    eng::Vec3 next{to.x, to.y, 0};
    // A zero distance must not reach the division below, and a negative step must not count as
    // arrival, since its square is positive.
    if (!(sq == 0 || (step >= 0 && sq <= step * step))) {
        float dist = std::sqrt(sq);
        next = {from.x + dx / dist * step, from.y + dy / dist * step, 0};
    }
    transform().setPosition(next);
    if (eng::Vec3::distance(next, to) < stop) speed = 0;
}

const eng::ClassInfo& DiRenYiDong::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<DiRenYiDong>("DiRenYiDong", {});
    return info;
}
