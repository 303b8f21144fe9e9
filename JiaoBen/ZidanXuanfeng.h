// The whirlwind projectile: drifts forward slowly for a second and a half,
// with a small sideways slide every frame.
#pragma once

#include "platform/core/Engine.h"

class ZidanXuanfeng : public eng::Component {
public:
    void onStart() override;
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    float speed = 0;
};
