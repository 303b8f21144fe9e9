// The emitter of the whirlwind's split projectiles. It fires whenever its
// object is shown and the craft lives, so it rides on the whirlwind itself.
#pragma once

#include "platform/core/Engine.h"

class FaSheQi2 : public eng::Component {
public:
    eng::Template xuanfengfenliezidan;  // the split projectile

    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    float t = 0;
};
