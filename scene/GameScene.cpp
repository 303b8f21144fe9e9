#include "scene/GameScene.h"

#include <memory>

#include "JiaoBen/CunDangJingGao.h"
#include "JiaoBen/ShuaXinXX.h"
#include "platform/ui/Ui.h"
#include "platform/store/StorePart.h"
#include "scene/HudTuning.h"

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

const char* saveFailedNote() { return "无法存档：进度未保存\n正在重试"; }

namespace {

// Last on the canvas, so it is drawn over the whole HUD.
void buildSaveWarning(eng::Engine& e) {
    using namespace hud;
    eng::GameObject* canvas = e.find("Canvas");
    if (!canvas) return;
    eng::GameObject& holder =
        eng::createUiObject(e, "CunDangJingGao", canvas, {0, 0}, {eng::kCanvasWidth, eng::kCanvasHeight});
    auto& watch = holder.addComponent<CunDangJingGao>();

    eng::GameObject& panel = eng::createUiObject(e, "CunDangJingGao_panel", &holder, {kSaveWarning.x, kSaveWarning.y},
                                                 {kSaveWarning.w, kSaveWarning.h});
    auto& back = panel.addComponent<eng::Panel>();
    back.color = kSaveWarningBg;
    back.cornerRadius = kCorner;
    back.outline = kText;
    back.outlineWidth = kEdge;
    back.raycastTarget = false;  // the buttons under it still work

    eng::GameObject& text = eng::createUiObject(e, "CunDangJingGao_text", &panel, {0, 0}, {kSaveWarning.w, kSaveWarning.h});
    auto& words = text.addComponent<eng::Label>();
    words.text = saveFailedNote();
    words.fontSize = kFontSmall;
    words.color = kText;
    words.bold = true;

    panel.setActive(false);
    watch.jinggao = eng::ObjectRef(&panel);
}

}  // namespace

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
        buildSaveWarning(en);
        if (eng::GameObject* o = en.find("shezhiBT"))
            if (SheZhi* s = o->getComponent<SheZhi>()) s->host = shared;
        // What the settings did before they reloaded the scene.
        if (!shared->afterReload.empty()) {
            if (ShuaXinXX* toasts = ShuaXinXX::shuaxinxinxi()) toasts->tanchuang(shared->afterReload);
            shared->afterReload.clear();
        }
        if (*noteShown || !eng::hasStore(en)) return;
        const std::string note = saveRecoveryNote(eng::storeOf(en).recovery());
        if (note.empty()) return;
        *noteShown = true;
        if (ShuaXinXX* toasts = ShuaXinXX::shuaxinxinxi()) toasts->tanchuang(note);
    });
}

}  // namespace scene
