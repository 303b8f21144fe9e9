// The boss's hit effect: a flash that goes by itself.
#pragma once

#include "platform/core/Engine.h"

class B1Zhongdan : public eng::Component {
public:
    void onStart() override;
    const eng::ClassInfo& classInfo() const override;
};
