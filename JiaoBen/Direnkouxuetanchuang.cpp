/*
 * Drives one floating damage number: onCreate makes it the newest popup, its maker then sets
 * kouxueliang and calls Kouxue, and onStart limits its life.
 */
#include "JiaoBen/Direnkouxuetanchuang.h"

#include "platform/core/Numbers.h"

eng::LiveInstance<Direnkouxuetanchuang> Direnkouxuetanchuang::_direnkouxuetanchuang;

namespace {
constexpr float kLifetime = 0.4f;
constexpr float kRiseSpeed = 50;
}  // namespace

void Direnkouxuetanchuang::onCreate() { _direnkouxuetanchuang = this; }

void Direnkouxuetanchuang::onStart() { engine().destroy(gameObject(), kLifetime); }

void Direnkouxuetanchuang::Kouxue() {
    if (eng::WorldText* t = quxuetext.get()) t->text = eng::formatF1(kouxueliang);
}

void Direnkouxuetanchuang::onUpdate() {
    eng::Transform& tr = transform();
    // The rise follows the object's own up axis; 50 per second over 0.4 seconds makes about 20
    // units.
    tr.translate(tr.rotation().rotate({0, kRiseSpeed * engine().time().deltaTime, 0}));
}

const eng::ClassInfo& Direnkouxuetanchuang::classInfo() const {
    static const eng::ClassInfo info =
        eng::classInfo<Direnkouxuetanchuang>("Direnkouxuetanchuang", {{"Kouxue", &Direnkouxuetanchuang::Kouxue}});
    return info;
}
