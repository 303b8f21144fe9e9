// The craft's component on "player": hit points, contact damage, life steal,
// the enemies inside the sensing area, turning to the nearest, and death.
//
// The craft carries a solid collider (touching enemies hurt it) and a trigger
// collider, the sensing area (enemies inside it are what the launchers shoot
// at). Enemies are the objects tagged "diren".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"
#include "platform/ui/Ui.h"

class Player : public eng::Component {
public:
    static eng::LiveInstance<Player> _player;
    // The live instance; finds and records it when none is recorded.
    static Player* player() { return _player.get(); }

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
    // Off once a restart button has saved the hit points the next scene
    // starts with: this craft's last touches and heals keep off the save.
    bool isplayhpbaocun = true;

    // One contact-damage event: loses the enemy level in hit points.
    void playKouxue();
    // One life-steal event.
    void playxixue();
    // Chooses the target and turns the craft one step towards it.
    void PlayCufaqi();
    // Shows the death panel once the craft is dead.
    void siwang();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onFixedUpdate() override;
    void onContactStay(eng::GameObject& other) override;
    void onOverlapBegin(eng::GameObject& other) override;
    void onOverlapStay(eng::GameObject& other) override;
    void onOverlapEnd(eng::GameObject& other) override;
    const eng::ClassInfo& classInfo() const override;

private:
    // The nearest enemy only changes when the list or the positions do, so a
    // scan is kept for the rest of its physics step instead of being redone
    // once per overlapping enemy (which would cost the square of the crowd).
    eng::ObjectRef nearest_;
    uint64_t step_ = 0;         // fixed steps seen
    uint64_t scannedStep_ = 0;  // step of the kept scan; 0 none
    uint64_t drVersion_ = 0;    // bumped whenever dr changes
    uint64_t scannedVersion_ = 0;

    void dropDeadEnemies();
    eng::ObjectRef scanNearest();
    // Lights the lightning segments for the enemies in range and aims them.
    void aimLightning();
};
