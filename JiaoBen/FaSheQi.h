// The craft's main launcher: fires the selected weapon's projectile by
// itself, and owns the fire-rate upgrade step.
//
// Aim is never computed here: a projectile leaves with the launcher's
// rotation, and the launcher sits on the craft, which turns to the nearest
// enemy. Nothing fires while the craft is dead or has no enemy in range.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"

class FaSheQi : public eng::Component {
public:
    static eng::LiveInstance<FaSheQi> _fasheqi;
    static FaSheQi* fasheqidanli() { return _fasheqi.get(); }

    eng::Template zidan, ziyanwuqi, baolie, xuanfeng, xuanfengqianghua01, xuanfengqianghua02, xuanfengqianghua03;
    // A new game's interval and price (the save table starts from them).
    static constexpr float kStartInterval = 0.5f;
    static constexpr int32_t kStartPrice = 10;
    float fashejiange = kStartInterval;
    int32_t zisuhuafei = kStartPrice;
    // A step makes firing faster while the interval is above the floor
    // (compared in double); the step after pins the fastest interval at a
    // price no one can pay.
    static constexpr double kIntervalFloor = 0.09;
    static constexpr float kFastestInterval = 0.08f;
    static constexpr int32_t kMaxedPrice = 1299999999;

    // One fire-rate step (the coins are taken by the caller).
    void fashejg();

    void onCreate() override;
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    // One accumulator for every weapon: a switch carries the time over.
    float t = 0;

    void shoot();
    void ziyan();
    void baolietan();
    void xuanfengwuqi();
    void fire(const eng::Template& what);
    // Fires once the accumulated time passes `interval`, while the gate is open.
    void fireEvery(float interval, const eng::Template& what);
};
