// The game scene "YouXijiemian": its objects, names, tags and templates.
//
// The scene is built in two halves, then wired: the HUD (the canvas with the
// manager and every panel, label, button and lock) and the world (the craft,
// its launchers, the spawner, the joystick, the templates). Each half may
// refer to objects of the other only in its wire step, which runs after both
// halves exist, as editor references would.
#pragma once

#include <string>

#include "JiaoBen/ZidanButton.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "JiaoBen/SheZhi.h"

namespace scene {

inline constexpr const char* kGameScene = ZidanButton::kYouXijiemian;

void buildHud(eng::Engine& e);   // scene/Hud.cpp
void buildWorld(eng::Engine& e); // scene/World.cpp
void wireHud(eng::Engine& e);    // scene/Hud.cpp: manager references to world objects
void wireWorld(eng::Engine& e);  // scene/World.cpp: world references to HUD objects

// Registers "YouXijiemian" with the engine; every build of it gets the
// settings' host.
void registerGameScene(eng::Engine& e, SheZhiHost host = {});

// What the player is told about a save the store had to mend: empty when it
// opened cleanly. The first game screen shows it as a toast.
std::string saveRecoveryNote(const eng::StoreRecovery& r);

// The warning over the HUD ("CunDangJingGao") while the game cannot be saved.
const char* saveFailedNote();

}  // namespace scene
