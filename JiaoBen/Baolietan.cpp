/*
 * Removes the blast 0.55 seconds after its start; the hits are dealt by enemies reacting to its
 * tag.
 */
#include "JiaoBen/Baolietan.h"

void Baolietan::onStart() { engine().destroy(gameObject(), 0.55f); }

const eng::ClassInfo& Baolietan::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Baolietan>("Baolietan", {});
    return info;
}
