#include "FaSheQi.h"

#include "Numbers.h"
#include "Store.h"

eng::Ref<FaSheQi> FaSheQi::_fasheqi;

FaSheQi* FaSheQi::fasheqidanli() {
    if (!_fasheqi) _fasheqi = eng::Engine::current()->findComponent<FaSheQi>();
    return _fasheqi.get();
}

void FaSheQi::onCreate() { _fasheqi = this; }

void FaSheQi::fashejg() {
    if (static_cast<double>(fashejiange) > 0.09) {
        zisuhuafei = eng::wrapAdd(eng::toIntSat(static_cast<double>(zisuhuafei) * 1.11), 1);
        engine().store().setInt("zisuhuafei", zisuhuafei);
        fashejiange = fashejiange * 0.97f;
    } else {
        zisuhuafei = 1299999999;
        fashejiange = 0.08f;
    }
}

const eng::ClassInfo& FaSheQi::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<FaSheQi>("FaSheQi", {{"fashejg", &FaSheQi::fashejg}});
    return info;
}
