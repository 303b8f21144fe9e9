// The death panel's middle: how long the run lasted, the kills and coins it
// won, and one hint of what to do next (the cheapest purchase the coins pay
// for now, or what opens next). It counts the run's time itself, on game
// time while the run is under way, and fixes the figures when the panel
// shows, so the field going on behind the panel does not move them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

class ZidanButton;

namespace scene {

class RunRecap : public eng::Component {
public:
    eng::ObjectRef panel;  // the death panel "sile"
    eng::Ref<eng::Label> shijian, shadi, jinbi, tishi;

    double seconds() const { return seconds_; }
    void onUpdate() override;

    // The run's length as the panel says it: 坚持了45秒, 坚持了2分05秒, 坚持了1小时03分.
    static std::string lasted(double seconds);
    // What the panel suggests with the manager as it stands.
    static std::string hint(const ZidanButton& zb);

private:
    double seconds_ = 0;
    bool shown_ = false;
};

}  // namespace scene
