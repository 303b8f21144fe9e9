/*
 * Spawns its projectile on a timer whose length follows isqianghua05, whatever weapon is selected
 * and with no need for an enemy in range.
 */
#include "JiaoBen/FaSheQi2.h"

#include "JiaoBen/Player.h"
#include "JiaoBen/ZidanButton.h"

void FaSheQi2::onUpdate() {
    // Only a dead craft stops the timer; with no Player at all it runs on.
    if (Player* p = Player::player(); p && p->isdie) return;
    t += engine().time().deltaTime;
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    float threshold;
    switch (zb->isqianghua05) {
        case 0: threshold = 0.05f; break;
        case 1: threshold = 0.06f; break;
        case 2: threshold = 0.07f; break;
        case 3: threshold = 0.08f; break;
        default: return;  // the timer keeps growing
    }
    if (t > threshold) {
        t = 0;
        if (xuanfengfenliezidan)
            engine().instantiate(xuanfengfenliezidan, transform().position(), transform().rotation());
    }
}

const eng::ClassInfo& FaSheQi2::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<FaSheQi2>("FaSheQi2", {});
    return info;
}
