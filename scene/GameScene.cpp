#include "scene/GameScene.h"

#include <memory>

#include "JiaoBen/ShuaXinXX.h"
#include "platform/store/Store.h"

namespace scene {

void registerGameScene(eng::Engine& e) {
    // A damaged save is told to the player once, on the first game screen,
    // not again at every reload.
    auto noteShown = std::make_shared<bool>(false);
    e.registerScene(kGameScene, [noteShown](eng::Engine& en) {
        buildHud(en);
        buildWorld(en);
        wireHud(en);
        wireWorld(en);
        if (*noteShown || !en.hasStore()) return;
        const std::string& note = en.store().recoveryNote();
        if (note.empty()) return;
        *noteShown = true;
        if (ShuaXinXX* toasts = ShuaXinXX::shuaxinxinxi()) toasts->tanchuang(note);
    });
}

}  // namespace scene
