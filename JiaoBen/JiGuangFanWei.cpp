#include "JiaoBen/JiGuangFanWei.h"

#include "JiaoBen/Player.h"

void JiGuangFanWei::onCreate() {
    play = Player::player();
}

void JiGuangFanWei::onUpdate() {
    time += engine().time().deltaTime;
    if (static_cast<double>(time) > 0.1 && isjiguangxixue)
        if (Player* p = play.get()) p->playxixue();
}

void JiGuangFanWei::onOverlapStay(eng::GameObject& other) {
    if (other.compareTag("diren")) isjiguangxixue = true;
}

// Any enemy leaving clears it, even with others still inside: the next
// physics step sets it again.
void JiGuangFanWei::onOverlapEnd(eng::GameObject& other) {
    if (other.compareTag("diren")) isjiguangxixue = false;
}

const eng::ClassInfo& JiGuangFanWei::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<JiGuangFanWei>("JiGuangFanWei", {});
    return info;
}
