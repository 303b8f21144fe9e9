/*
 * Has no timer: the object stays until Pohuai, registered by name, destroys it.
 */
#include "JiaoBen/Boom.h"

void Boom::Pohuai() { engine().destroy(gameObject()); }

const eng::ClassInfo& Boom::classInfo() const {
    static const eng::ClassInfo info = eng::classInfo<Boom>("Boom", {{"Pohuai", &Boom::Pohuai}});
    return info;
}
