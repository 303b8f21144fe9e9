// How the toasts lie on screen: each toast object rises from the spawner as
// the game moves it, and its visible strip is lifted once, when it first
// shows, so that it lies wholly above the toast before it and above the
// buttons of any window that is open. The toasts themselves keep their
// places; only the strips move.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace scene {

class ToastStack : public eng::Component {
public:
    float fieldBase = 0;  // lowest edge of a strip over the open field, canvas units
    float gap = 0;        // between strips, and above a window's buttons
    void onUpdate() override;
    // Where a new strip's lower edge may lie now: over the field, or above
    // the highest button of an open window.
    float base() const;

private:
    std::vector<eng::ObjectRef> placed_;  // toasts whose strips are placed, oldest first
};

}  // namespace scene
