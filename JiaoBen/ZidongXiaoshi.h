// A short-lived area (0.8 s) that steals life for the craft while enemies
// stand in it.
#pragma once

#include "platform/core/Engine.h"

class ZidongXiaoshi : public eng::Component {
public:
    void onStart() override;
    void onOverlapStay(eng::GameObject& other) override;
    const eng::ClassInfo& classInfo() const override;

private:
    float t = 0;  // overlap time summed over every enemy inside, never reset
};
