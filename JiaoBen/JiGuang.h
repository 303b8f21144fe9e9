// The laser beam (weapon 2): keeps the beam pointing where the craft faces.
// The beam carries the tag "jiguang"; the enemies it lies over hurt
// themselves on their own tick.
#pragma once

#include "platform/core/Engine.h"

class Player;

class JiGuang : public eng::Component {
public:
    eng::Ref<Player> play;  // the craft's Player, looked up once

    void onCreate() override;
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
