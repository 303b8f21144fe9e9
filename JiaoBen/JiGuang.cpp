/*
 * Looks the craft up once at creation, then copies its rotation every frame, skipping frames that
 * have no craft.
 */
#include "JiaoBen/JiGuang.h"

#include "JiaoBen/Player.h"

void JiGuang::onCreate() {
    play = Player::player();
}

void JiGuang::onUpdate() {
    if (Player* p = play.get()) transform().setRotation(p->transform().rotation());
}

const eng::ClassInfo& JiGuang::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<JiGuang>("JiGuang", {});
    return info;
}
