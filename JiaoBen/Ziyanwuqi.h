// The blade projectile (weapon 3, tag "ziyan"): flies forward for 2 s,
// cutting what it passes over (the enemies' own tick does the damage), steals
// life while it touches, and vanishes 0.13 s after its first touch.
#pragma once

#include "platform/core/Engine.h"

class Ziyanwuqi : public eng::Component {
public:
    void onStart() override;
    void onUpdate() override;
    void onOverlapStay(eng::GameObject& other) override;
    void onOverlapEnd(eng::GameObject& other) override;
    const eng::ClassInfo& classInfo() const override;

private:
    float speed = 300;  // units per second
    float time = 0;     // seconds since start, never reset
    bool isziyanxixue = false;
};
