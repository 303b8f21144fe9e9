/*
 * Schedules the object's own destruction as it starts, so no update is needed.
 */
#include "JiaoBen/B1Zhongdan.h"

void B1Zhongdan::onStart() { engine().destroy(gameObject(), 0.2f); }

const eng::ClassInfo& B1Zhongdan::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<B1Zhongdan>("B1Zhongdan", {});
    return info;
}
