// How the toasts lie on screen: each toast object rises from the spawner as
// the game moves it, and its visible strip is placed so that it never covers
// what the player is reading. It lies wholly above the toast before it;
// beside the cards of the right column it narrows to the field left of them
// for the rest of its rise; while a window is open it holds still, in a free
// band of the window or else above the window's content (its texts, buttons
// and marks, not the frames they sit on). Strips are placed again every
// frame, so a toast already up when a window opens moves clear of it; on
// screen a strip never moves down. The toasts themselves keep their places;
// only the strips move.
#pragma once

#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace scene {

class ToastStack : public eng::Component {
public:
    float fieldBase = 0;  // lowest edge of a strip over the open field, canvas units
    float gap = 0;        // between strips, and from what they keep clear of
    float riseSpeed = 50;     // canvas units a second the toasts rise while the game runs
    float lifetime = 2;       // seconds of game time a toast lives
    // Cards beside the field (the right column) that a strip narrows to pass.
    std::vector<eng::ObjectRef> besideCards;

    void onUpdate() override;
    // What the strips keep clear of now: the content of every open window,
    // and the frames those windows are drawn in.
    std::vector<eng::Rect> keepClear(std::vector<eng::Rect>* frames = nullptr) const;

private:
    struct Placed {
        eng::ObjectRef toast;
        double born;   // game time when first placed
        float width;   // of its strip so far; a strip narrows, never widens
        float rootY;   // where the toast itself was last frame
    };
    std::vector<Placed> placed_;  // oldest first
    // The lowest lower edge at or above `y` at which a strip of height `h`
    // and the given span stays clear of `rects` over a further rise of `rise`.
    float clearOf(const std::vector<eng::Rect>& rects, float y, float h, float rise, float x0, float x1) const;
    // The right edge a strip over [y, y + reach] may have beside the cards
    // that no window frame in `frames` hides.
    float rightEdge(float y, float reach, float x1, const std::vector<eng::Rect>& frames) const;
};

}  // namespace scene
