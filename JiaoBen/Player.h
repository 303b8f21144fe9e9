// The craft's component on "player": hit points, contact damage, life steal,
// the enemies inside the sensing area, turning to the nearest, and death.
#pragma once

#include <vector>

#include "Engine.h"
#include "Ui.h"

class Player : public eng::Component {
public:
    static eng::Ref<Player> _player;
    // The live instance; finds and records it when none is recorded.
    static Player* player();

    std::vector<eng::ObjectRef> dr;  // enemies inside the sensing area, in order of entry
    int32_t playHp = 0;
    int32_t playZongHp = 0;
    eng::Ref<eng::Label> playXuexianshi;
    eng::ObjectRef playXuetiao;
    float playbili = 0;
    int32_t playXixue = 0;
    eng::ObjectRef sile;  // the death panel
    bool isdie = false;
    bool playPengzhuang = false;
    bool isplaywudi = false;
    eng::Vec3 direnzuobiao, direnzuobiao1, direnzuobiao2, direnzuobiao3;
    eng::ObjectRef diren1;
    float time = 0;
    float time1 = 0;
    float time2 = 0;

    void onCreate() override;
    void onStart() override;
    const eng::ClassInfo& classInfo() const override;
};
