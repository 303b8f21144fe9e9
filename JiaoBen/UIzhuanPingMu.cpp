/*
 * Leaves start and drag to the scroll view and adds only yidongbanjing: a width of 200 gives 90,
 * and without a rect it stays 0.
 */
#include "JiaoBen/UIzhuanPingMu.h"

eng::LiveInstance<UIzhuanPingMu> UIzhuanPingMu::_uizhuan;

void UIzhuanPingMu::onCreate() { _uizhuan = this; }

void UIzhuanPingMu::onStart() {
    ScrollView::onStart();
    if (eng::UiRect* r = gameObject().getComponent<eng::UiRect>()) yidongbanjing = 0.45f * r->rect().w;
}

void UIzhuanPingMu::onDrag(const eng::PointerEvent& e) { ScrollView::onDrag(e); }

const eng::ClassInfo& UIzhuanPingMu::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<UIzhuanPingMu>("UIzhuanPingMu", {});
    return info;
}
