/*
 * Compares the panel's state with the store's commit error each frame and calls setActive only on
 * a change; without a store the panel is hidden.
 */
#include "JiaoBen/CunDangJingGao.h"

#include "platform/store/Store.h"

void CunDangJingGao::onUpdate() {
    const bool failing = engine().hasStore() && !engine().store().commitError().empty();
    if (eng::GameObject* w = jinggao.get(); w && w->activeSelf() != failing) w->setActive(failing);
}

const eng::ClassInfo& CunDangJingGao::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<CunDangJingGao>("CunDangJingGao", {});
    return info;
}
