// A bullet (tag "zidan"): flies along its own up axis with the speed and
// lifetime of the weapon selected when it starts. The enemy it touches takes
// the damage; the bullet steals life for the craft, and a bullet of the
// normal rounds ends at its first enemy.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"

class DiRen;
class Player;

class ZhiDan : public eng::Component {
public:
    static eng::LiveInstance<ZhiDan> _zidan;  // the newest bullet
    static ZhiDan* zhidandanli() { return _zidan.get(); }

    eng::Ref<ZhiDan> zhi;
    eng::Ref<DiRen> di;
    eng::Ref<Player> play;
    float zidanxiaoshiTime = 0.4f;  // lifetime, seconds

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onContactBegin(eng::GameObject& other) override;
    const eng::ClassInfo& classInfo() const override;

    // The speed and lifetime a bullet takes at its start under weapon w; false
    // for a weapon without its own row (the bullet keeps what it was made with).
    static bool weaponRow(int32_t w, float& lifetime, float& speed);

private:
    float speed = 800;
};
