// An ordinary enemy (tag "diren"): gets its hit points from the enemy level,
// walks at the craft in pulses, takes hits by the tag of what touches it,
// shows its hit points, and on death pays the kill reward, may drop a gem,
// leaves an explosion and goes.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"
#include "platform/draw/Drawables.h"

class DiRen : public eng::Component {
public:
    static eng::LiveInstance<DiRen> _diren;  // the newest enemy
    static DiRen* direndanli() { return _diren.get(); }

    eng::ObjectRef player;
    float speed = 50;
    float speed1 = 1;
    eng::ObjectRef xuetiao;             // hit-point bar
    eng::Template boom;                 // explosion made at death
    eng::Template lvbaoshi;             // gem pickup
    eng::Template kouxueliangwuti;      // damage-number popup
    float hp = 0;
    float hp1 = 0;
    float bili = 0;
    float t = 0;   // laser and area tick
    float t1 = 0;  // pulse
    float t2 = 0;  // magic-circle cooldown
    eng::Ref<eng::WorldText> hpxianshi;
    bool isJiguang = false;

    // Hit points of an enemy made at level d.
    static int32_t hitPointsForLevel(int32_t d);
    // Multipliers of the bullet damage and of the magic-circle damage at level d.
    static float bulletMultiplier(int32_t d);
    static float circleMultiplier(int32_t d);
    // Walking speed at level d.
    static float speedForLevel(int32_t d);
    // The re-creation stage an enemy of level d unlocks (0 below level 10).
    static int32_t stageForLevel(int32_t d);
    // The hit-point label for the given current and maximum hit points.
    static std::string hpText(float hp, float hp1);

    void direnkouxue();
    void Direnliaojikouxue();
    void DirenMofazhenkouxue();
    void jiguangshadi();
    void Die();
    void zengjiabaoshi();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onContactBegin(eng::GameObject& other) override;
    void onOverlapStay(eng::GameObject& other) override;
    void onOverlapEnd(eng::GameObject& other) override;
    const eng::ClassInfo& classInfo() const override;

private:
    // The label is rewritten only when the numbers it shows change.
    float shownHp_ = std::numeric_limits<float>::quiet_NaN(), shownHp1_ = std::numeric_limits<float>::quiet_NaN();
    void showDamage(float amount);
};
