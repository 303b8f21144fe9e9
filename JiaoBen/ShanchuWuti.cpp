/*
 * Asks the engine at start to destroy the whole object after 0.9 seconds.
 */
#include "JiaoBen/ShanchuWuti.h"

void ShanchuWuti::onStart() { engine().destroy(gameObject(), 0.9f); }

const eng::ClassInfo& ShanchuWuti::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<ShanchuWuti>("ShanchuWuti", {});
    return info;
}
