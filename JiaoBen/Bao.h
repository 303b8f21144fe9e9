// The explosive shell (tag "zidan"): at its first enemy it bursts into a
// blast by the explosive enhancement level, pays coins for weak shots and
// steals life. A mover beside it carries it forward.
#pragma once

#include "platform/core/Engine.h"

class Bao : public eng::Component {
public:
    eng::Template baoliedan;  // blast at level 0
    eng::Template qianghuabaolie01, qianghuabaolie02, qianghuabaolie03;

    void onStart() override;
    void onContactBegin(eng::GameObject& other) override;
    const eng::ClassInfo& classInfo() const override;
};
