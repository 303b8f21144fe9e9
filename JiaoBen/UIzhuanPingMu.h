// A second scroll-view panel: it only passes drags on to the scroll view.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"
#include "platform/ui/Ui.h"

class UIzhuanPingMu : public eng::ScrollView {
public:
    static eng::LiveInstance<UIzhuanPingMu> _uizhuan;
    static UIzhuanPingMu* uizhuan() { return _uizhuan.get(); }

    float yidongbanjing = 0;  // 0.45 of its own width

    void onCreate() override;
    void onStart() override;
    void onDrag(const eng::PointerEvent& e) override;
    const eng::ClassInfo& classInfo() const override;
};
