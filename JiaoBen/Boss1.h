// The boss: one large enemy called up by the challenge button. Its level
// sets its hit points and how hard its touch hurts; it walks at the craft,
// regains hit points while left alone, takes a tenth of the bullet damage
// plus the flat bonuses, and on death pays a fixed reward, lets the spawner
// run again and raises its own level and the spawner's allowance.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/draw/Drawables.h"

class Player;
class ShuaXin;

class Boss1 : public eng::Component {
public:
    eng::ObjectRef player;          // the craft, by its tag, every frame
    eng::ObjectRef xuetiao;         // hit-point bar
    eng::Template boom;             // explosion made at death
    eng::Template boss1zhongdan;    // effect made at every hit
    eng::Ref<Player> play;
    eng::Ref<ShuaXin> sa;
    eng::Ref<eng::WorldText> hpxianshi;
    float bosshp = 0;
    float bosshp1 = 0;
    float speed = 60;
    float time = 0;   // contact and regeneration tick
    float time1 = 0;  // hit, display and death tick
    int32_t n = 10;   // damage of the next contact tick
    int32_t xueliang = 1;
    bool isbosssiwang = false;
    bool isJiguang = false;
    bool isplay = false;
    // The craft's sensing area reports the boss long before the two touch;
    // only an overlap with the craft's centre closer than this counts as a
    // touch. 0: every overlap with the craft counts.
    float pengzhuangjuli = 0;

    // Hit points of a boss of level x.
    static int32_t hitPointsForLevel(int32_t x);

    void Bosskouxue();
    void jiguangshaboss();
    void Die2();
    void zengjiashuaguaishu();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onContactBegin(eng::GameObject& other) override;
    void onOverlapStay(eng::GameObject& other) override;
    void onOverlapEnd(eng::GameObject& other) override;
    const eng::ClassInfo& classInfo() const override;

private:
    void hitEffect();
};
