// Turns its object counter-clockwise, 90 degrees a second.
#pragma once

#include "platform/core/Engine.h"

class Zhujixuanzhuan : public eng::Component {
public:
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
