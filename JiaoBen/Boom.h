// The explosion an enemy leaves: it plays until its effect's end calls Pohuai.
#pragma once

#include "platform/core/Engine.h"

class Boom : public eng::Component {
public:
    // Removes the explosion at once.
    void Pohuai();
    const eng::ClassInfo& classInfo() const override;
};
