// A small stand-alone mover: walks its object at a target in the plane and
// stops for good once it is close enough.
#pragma once

#include "platform/core/Engine.h"

class DiRenYiDong : public eng::Component {
public:
    eng::ObjectRef player;  // the target
    float speed = 0.5f;
    float stop = 0.5f;

    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
