#include "scene/GameScene.h"

#include <memory>

#include "JiaoBen/ShuaXinXX.h"

namespace scene {

std::string saveRecoveryNote(const eng::StoreRecovery& r) {
    switch (r.cause) {
        case eng::StoreRecovery::Cause::None: return {};
        case eng::StoreRecovery::Cause::Damaged: return r.restored ? "存档已损坏，已从备份恢复" : "存档已损坏，已重新开始";
        // Without a restore the backup itself was damaged.
        case eng::StoreRecovery::Cause::Missing: return r.restored ? "存档丢失，已从备份恢复" : "存档已损坏，已重新开始";
    }
    return {};
}

void registerGameScene(eng::Engine& e, SheZhiHost host) {
    // A damaged save is told to the player once, on the first game screen,
    // not again at every reload.
    auto noteShown = std::make_shared<bool>(false);
    auto shared = std::make_shared<SheZhiHost>(std::move(host));
    e.registerScene(kGameScene, [noteShown, shared](eng::Engine& en) {
        buildHud(en);
        buildWorld(en);
        wireHud(en);
        wireWorld(en);
        if (eng::GameObject* o = en.find("shezhiBT"))
            if (SheZhi* s = o->getComponent<SheZhi>()) s->host = shared;
        // What the settings did before they reloaded the scene.
        if (!shared->afterReload.empty()) {
            if (ShuaXinXX* toasts = ShuaXinXX::shuaxinxinxi()) toasts->tanchuang(shared->afterReload);
            shared->afterReload.clear();
        }
        if (*noteShown || !en.hasStore()) return;
        const std::string note = saveRecoveryNote(en.store().recovery());
        if (note.empty()) return;
        *noteShown = true;
        if (ShuaXinXX* toasts = ShuaXinXX::shuaxinxinxi()) toasts->tanchuang(note);
    });
}

}  // namespace scene
