// Turns the magic circle's outer ring clockwise, 48 degrees a second.
#pragma once

#include "platform/core/Engine.h"

class MoFaXuanZhuan01 : public eng::Component {
public:
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
