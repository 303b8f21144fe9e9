// The laser's range: while an enemy lies in the beam's area the craft steals
// life once per frame, after the beam's first tenth of a second of being
// shown.
#pragma once

#include "platform/core/Engine.h"

class Player;

class JiGuangFanWei : public eng::Component {
public:
    eng::Ref<Player> play;  // the craft's Player, looked up once

    void onCreate() override;
    void onUpdate() override;
    void onOverlapStay(eng::GameObject& other) override;
    void onOverlapEnd(eng::GameObject& other) override;
    const eng::ClassInfo& classInfo() const override;

private:
    float time = 0;  // seconds shown, never reset
    bool isjiguangxixue = false;
};
