#include "GameScene.h"

namespace scene {

void registerGameScene(eng::Engine& e) {
    e.registerScene(kGameScene, [](eng::Engine& en) {
        buildHud(en);
        buildWorld(en);
        wireHud(en);
        wireWorld(en);
    });
}

}  // namespace scene
