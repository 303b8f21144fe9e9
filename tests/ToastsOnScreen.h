// The texts of the toasts a player sees now, oldest first: the shown copies
// of the toast template (the spawner's own "xinxi" stays hidden).
#pragma once

#include <string>
#include <vector>

#include "JiaoBen/XinXi.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

inline std::vector<std::string> toastsOnScreen(const eng::Engine& e) {
    std::vector<std::string> out;
    e.forEachObject([&](eng::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        if (XinXi* x = o.getComponent<XinXi>(); x && x->tex) out.push_back(x->tex->text);
    });
    return out;
}
