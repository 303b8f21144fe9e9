#include "JiaoBen/Ziyanwuqi.h"

#include "JiaoBen/Player.h"

void Ziyanwuqi::onStart() { engine().destroy(gameObject(), 2.0f); }

void Ziyanwuqi::onUpdate() {
    const float dt = engine().time().deltaTime;
    eng::Transform& tr = transform();
    tr.translate(tr.rotation().rotate({0, speed * dt, 0}));
    time += dt;
    if (static_cast<double>(time) > 0.08 && isziyanxixue) {
        if (Player* p = Player::player()) p->playxixue();
        isziyanxixue = false;
    }
}

// Every touch asks again; the earliest request ends it, so it passes through
// enemies for 0.13 s after the first.
void Ziyanwuqi::onOverlapStay(eng::GameObject& other) {
    if (!other.compareTag("diren")) return;
    isziyanxixue = true;
    engine().destroy(gameObject(), 0.13f);
}

void Ziyanwuqi::onOverlapEnd(eng::GameObject& other) {
    if (other.compareTag("diren")) isziyanxixue = false;
}

const eng::ClassInfo& Ziyanwuqi::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Ziyanwuqi>("Ziyanwuqi", {});
    return info;
}
