// The enemy spawner on "direnshuaxin": one enemy per interval near one of
// ten spawn points, up to a population cap counted by its children.
#pragma once

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"

class ShuaXin : public eng::Component {
public:
    static eng::LiveInstance<ShuaXin> _shuaxin;
    static ShuaXin* shuaxindanli() { return _shuaxin.get(); }

    eng::Template dir, dir1, dir2;  // the three enemy kinds
    eng::ObjectRef shuaxin, shuaxin1, shuaxin2, shuaxin3, shuaxin4, shuaxin5, shuaxin6, shuaxin7, shuaxin8,
        shuaxin9;  // spawn points 0..9
    // Boss kills raise `Num` by 2 up to this; a saved value above it (only a
    // damaged or edited save holds one) is read as it.
    static constexpr int32_t kNumCeiling = 50;
    int32_t Num = 0;
    int32_t Num1 = 0;
    float timer = 0;
    // A new game's interval and price (the save table starts from them).
    static constexpr float kStartInterval = 0.2f;
    static constexpr int32_t kStartPrice = 500;
    float shuadijiange = kStartInterval;
    int32_t shuadihuafei = kStartPrice;
    // A step makes spawning faster while the interval is above the floor
    // (compared in double); the step after pins the fastest interval at a
    // price no one can pay.
    static constexpr double kIntervalFloor = 0.022;
    static constexpr float kFastestInterval = 0.02f;
    static constexpr int32_t kMaxedPrice = 1299999999;
    bool isBoss = false;

    // One interval upgrade without payment.
    void shuaxinsudu();
    // Makes one enemy near spawn point 0..9 (not parented here); nullptr
    // when there was nothing to make.
    eng::GameObject* shuaxindiren(int point);
    // The population cap: children of the spawner allowed at once.
    int64_t populationCap() const;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
