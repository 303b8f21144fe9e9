#include "JiaoBen/ShuaXinXX.h"

#include "JiaoBen/YinXiao.h"
#include "platform/ui/Ui.h"
#include "JiaoBen/XinXi.h"

eng::LiveInstance<ShuaXinXX> ShuaXinXX::_shuaxinxinxi;

void ShuaXinXX::onCreate() { _shuaxinxinxi = this; }

void ShuaXinXX::onStart() {
    // "xinxi" stays hidden: it only holds the text of the newest toast.
    if (eng::GameObject* o = engine().findIncludingHidden("xinxi")) xi = o->getComponent<XinXi>();
}

void ShuaXinXX::tanchuang(const std::string& text) {
    yinxiao::bofang(yinxiao::Tishi);
    if (XinXi* x = xi.get(); x && x->tex) x->tex->setText(text);
    if (!xinxx) return;

    const float dx = engine().random().rangeFloat(-0.3f, 0.3f);
    const eng::Vec3 here = transform().position();
    eng::GameObject& copy = engine().instantiate(xinxx, {here.x + dx, here.y, 0});
    copy.setParent(&gameObject(), true);
    // On the canvas the place is the rect's offset from the spawner's centre.
    if (auto* r = copy.getComponent<eng::UiRect>()) {
        r->anchor = {0.5f, 0.5f};
        r->position = {dx, 0};
    }
    // The copy carries its own label, so it keeps its text when the next
    // toast comes.
    if (XinXi* t = copy.getComponent<XinXi>(); t && t->tex) t->tex->setText(text);
}

const eng::ClassInfo& ShuaXinXX::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShuaXinXX>("ShuaXinXX", {});
    return info;
}
