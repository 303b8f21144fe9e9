/*
 * Ends a shell either 0.6 seconds after its start or at its contact with a diren. The contact
 * removes the shell, then reads weapon, enhancement level and damage from ZidanButton as they
 * stand at that moment. Without a ZidanButton there is no blast, no coins and no life steal.
 */
#include "JiaoBen/Bao.h"

#include "platform/core/Numbers.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ZidanButton.h"

namespace {
constexpr float kLifetime = 0.6f;
// From this damage on an impact pays no coins.
constexpr float kPayingDamageLimit = 1000;
}  // namespace

void Bao::onStart() { engine().destroy(gameObject(), kLifetime); }

void Bao::onContactBegin(eng::GameObject& other) {
    if (!other.compareTag("diren")) return;
    engine().destroy(gameObject());
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    if (!zb) return;
    // If the weapon was switched while the shell flew there is no blast, though coins and life
    // steal still follow.
    if (zb->wuqi == 4) {
        const eng::Template* blast = nullptr;
        switch (zb->isqianghua04) {
            case 0: blast = &baoliedan; break;
            case 1: blast = &qianghuabaolie01; break;
            case 2: blast = &qianghuabaolie02; break;
            case 3: blast = &qianghuabaolie03; break;
            default: break;
        }
        if (blast && *blast) engine().instantiate(*blast, transform().position(), transform().rotation());
    }
    // A damage of 999 pays 999 coins, a damage of 1000 pays none.
    if (zb->zidanshanghai < kPayingDamageLimit) zb->jinbishu = eng::wrapAdd(zb->jinbishu, eng::toIntSat(zb->zidanshanghai));
    if (Player* p = Player::player()) p->playxixue();
}

const eng::ClassInfo& Bao::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Bao>("Bao", {});
    return info;
}
