// The lasting warning over the HUD while the game cannot be saved: shown
// from the first failed commit until one succeeds again (the engine retries
// every frame).
#pragma once

#include "platform/core/Engine.h"

class CunDangJingGao : public eng::Component {
public:
    eng::ObjectRef jinggao;  // the warning panel, hidden while saving works

    void onUpdate() override;
    const eng::ClassInfo& classInfo() const override;
};
