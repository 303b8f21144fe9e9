// An effect that removes itself after a moment.
#pragma once

#include "platform/core/Engine.h"

class ShanchuWuti : public eng::Component {
public:
    void onStart() override;
    const eng::ClassInfo& classInfo() const override;
};
