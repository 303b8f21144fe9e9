// The scene "Shipin": the advertising test panel on a canvas of its own.
#pragma once

#include "platform/core/Engine.h"

namespace scene {

// Registers "Shipin" with the engine.
void registerShipinScene(eng::Engine& e);

}  // namespace scene
