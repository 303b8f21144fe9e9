#include "JiaoBen/ZidongXiaoshi.h"

#include "JiaoBen/Player.h"

void ZidongXiaoshi::onStart() { engine().destroy(gameObject(), 0.8f); }

// Grows once per enemy per physics step, so a crowd reaches the threshold
// sooner, and from then on each enemy inside steals once a step.
void ZidongXiaoshi::onOverlapStay(eng::GameObject& other) {
    if (!other.compareTag("diren")) return;
    t += engine().time().deltaTime;
    if (static_cast<double>(t) >= 0.08)
        if (Player* p = Player::player()) p->playxixue();
}

const eng::ClassInfo& ZidongXiaoshi::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ZidongXiaoshi>("ZidongXiaoshi", {});
    return info;
}
