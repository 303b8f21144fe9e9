// One toast: a short message that rises for two seconds and goes.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"
#include "platform/ui/Ui.h"

class XinXi : public eng::Component {
public:
    static eng::LiveInstance<XinXi> _xinxi;  // the newest toast
    static XinXi* xinxi() { return _xinxi.get(); }

    eng::Ref<eng::Label> tex;  // the label showing the message

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
