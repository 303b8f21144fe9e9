/*
 * Mirrors the store's commit error onto the warning panel at every update, calling setActive only
 * when the panel's state differs; without a store it is hidden.
 */
#include "JiaoBen/CunDangJingGao.h"

#include "platform/store/StorePart.h"

void CunDangJingGao::onUpdate() {
    const bool failing = eng::hasStore(engine()) && !eng::storeOf(engine()).commitError().empty();
    if (eng::GameObject* w = jinggao.get(); w && w->activeSelf() != failing) w->setActive(failing);
}

const eng::ClassInfo& CunDangJingGao::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<CunDangJingGao>("CunDangJingGao", {});
    return info;
}
