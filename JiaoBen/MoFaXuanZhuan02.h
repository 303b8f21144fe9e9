// Turns the magic circle's inner pattern slowly clockwise, 4 degrees a second.
#pragma once

#include "platform/core/Engine.h"

class MoFaXuanZhuan02 : public eng::Component {
public:
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
