// Pieces shared by the files of the manager's implementation.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/ui/Ui.h"

namespace zidanbutton_detail {

// References from the scene are expected to be set; an empty one is skipped
// rather than dereferenced.
inline void show(const eng::ObjectRef& o, bool active) {
    if (eng::GameObject* g = o.get()) g->setActive(active);
}
inline void setText(const eng::Ref<eng::Label>& l, std::string text) {
    if (eng::Label* label = l.get()) label->setText(std::move(text));
}
inline void setScale(const eng::ObjectRef& o, eng::Vec3 s) {
    if (eng::GameObject* g = o.get()) g->transform().localScale = s;
}
inline std::string num(int32_t v) { return eng::formatInt(v); }

}  // namespace zidanbutton_detail
