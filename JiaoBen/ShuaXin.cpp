/*
 * Makes enemies on a timer and lets upgrades shorten it. Each frame onUpdate recomputes Num1 from
 * the enemy level, and while isBoss is true it runs the timer; when that passes shuadijiange and
 * the children are below populationCap(), shuaxindiren makes one enemy and onUpdate parents it.
 * The parenting is what makes it count toward the cap.
 */
#include "JiaoBen/ShuaXin.h"

#include <algorithm>

#include "JiaoBen/DiRen.h"
#include "platform/core/Numbers.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/ZidanButton.h"
#include "JiaoBen/SaveKeys.h"

using cundang::Cun;

eng::LiveInstance<ShuaXin> ShuaXin::_shuaxin;

void ShuaXin::onCreate() { _shuaxin = this; }

void ShuaXin::onStart() {
    // Below 0 no enemy would ever come; the row holds it in range.
    Num = cundang::readInt(eng::storeOf(engine()), Cun::guaiwushuliang);
}

void ShuaXin::shuaxinsudu() {
    if (static_cast<double>(shuadijiange) > kIntervalFloor) {
        // A first step takes the price from 500 to 576 and the interval from 0.2 to 0.19.
        shuadihuafei = eng::wrapAdd(eng::toIntSat(static_cast<double>(shuadihuafei) * 1.15), 1);
        shuadijiange = shuadijiange * 0.95f;
    } else {
        shuadihuafei = kMaxedPrice;
        shuadijiange = kFastestInterval;
    }
}

int64_t ShuaXin::populationCap() const {
    // Summed wide: a damaged save's allowance must not wrap the cap round.
    return int64_t(Num) + int64_t(Num1) + 150;
}

void ShuaXin::onUpdate() {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    int32_t level = zb ? zb->direndengji : 1;
    Num1 = level < 500 ? level / 2 : 250;
    // Num1 is refreshed above this, so the cap stays current while spawning is off.
    if (!isBoss) return;

    timer += engine().time().deltaTime;
    if (!(timer > shuadijiange)) return;
    timer = 0;  // the attempt is used up even at the cap

    if (int64_t(gameObject().children().size()) >= populationCap()) return;
    if (eng::GameObject* made = shuaxindiren(engine().random().rangeInt(0, 10)))
        made->setParent(&gameObject(), true);
}

eng::GameObject* ShuaXin::shuaxindiren(int point) {
    const eng::ObjectRef* points[] = {&shuaxin,  &shuaxin1, &shuaxin2, &shuaxin3, &shuaxin4,
                                      &shuaxin5, &shuaxin6, &shuaxin7, &shuaxin8, &shuaxin9};
    eng::Random& rng = engine().random();
    float dx = rng.rangeFloat(-200, 200);
    float dy = rng.rangeFloat(-200, 200);

    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    int32_t d = zb ? zb->direndengji : 1;
    const eng::Template* kind;
    // Level 150 still gives dir, 151 gives dir1 and 501 dir2; above 1000 one of the three is
    // drawn.
    if (d <= 150) kind = &dir;
    else if (d <= 500) kind = &dir1;
    else if (d <= 1000) kind = &dir2;
    else {
        int32_t pick = rng.rangeInt(1, 4);
        kind = pick == 1 ? &dir : pick == 2 ? &dir1 : &dir2;
    }

    // Checked after the draws, so a call that makes nothing still advances the random sequence.
    if (point < 0 || point > 9) return nullptr;
    eng::GameObject* at = points[point]->get();
    if (!at || !*kind) return nullptr;
    eng::Vec3 p = at->transform().position();
    return &engine().instantiate(*kind, {p.x + dx, p.y + dy, 0});
}

const eng::ClassInfo& ShuaXin::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShuaXin>("ShuaXin", {{"shuaxinsudu", &ShuaXin::shuaxinsudu}});
    return info;
}
