// A blast of the explosive rounds (tag "zidan"): hurts what it touches and goes.
#pragma once

#include "platform/core/Engine.h"

class Baolietan : public eng::Component {
public:
    void onStart() override;
    const eng::ClassInfo& classInfo() const override;
};
