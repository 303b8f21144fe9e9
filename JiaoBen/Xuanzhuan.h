// The whirlwind's spinner: a fixed turn every frame by the whirlwind level, so
// its rate follows the frame rate; from level 4 on it stands still.
#pragma once

#include "platform/core/Engine.h"

class Xuanzhuan : public eng::Component {
public:
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
