#include "ShuaXin.h"

#include "Numbers.h"
#include "Store.h"

eng::Ref<ShuaXin> ShuaXin::_shuaxin;

ShuaXin* ShuaXin::shuaxindanli() {
    if (!_shuaxin) _shuaxin = eng::Engine::current()->findComponent<ShuaXin>();
    return _shuaxin.get();
}

void ShuaXin::onCreate() { _shuaxin = this; }

void ShuaXin::onStart() { Num = engine().store().getInt("guaiwushuliang", 2); }

void ShuaXin::shuaxinsudu() {
    if (static_cast<double>(shuadijiange) > 0.022) {
        shuadihuafei = eng::wrapAdd(eng::toIntSat(static_cast<double>(shuadihuafei) * 1.15), 1);
        shuadijiange = shuadijiange * 0.95f;
    } else {
        shuadihuafei = 1299999999;
        shuadijiange = 0.02f;
    }
}

const eng::ClassInfo& ShuaXin::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShuaXin>("ShuaXin", {{"shuaxinsudu", &ShuaXin::shuaxinsudu}});
    return info;
}
