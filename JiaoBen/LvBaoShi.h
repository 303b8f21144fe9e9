// The green gem an enemy may drop: it rests a moment, flies to the craft
// and vanishes. Purely visual; the gems were credited when the enemy died.
#pragma once

#include "platform/core/Engine.h"

class LvBaoShi : public eng::Component {
public:
    eng::ObjectRef player;

    // One step of the flight towards the craft.
    void yidong();

    void onStart() override;
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
