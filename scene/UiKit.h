// The builders every screen of the game is made with (the HUD, the
// advertising test panel, the advert card) and the looks they share: an
// element placed by its rect in canvas coordinates or by an anchor, and the
// panels, labels and buttons put on it.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/ui/Ui.h"

namespace scene::ui {

using eng::Color;
using eng::Rect;
using eng::Vec2;

// ---------------------------------------------------------------- looks

inline constexpr Color kText = Color::rgb(245, 245, 245);  // the HUD's text
inline constexpr Color kDim = Color::rgb(175, 185, 200);
// The advert screens (the test panel and the card) are bluer than the HUD.
inline constexpr Color kAdvertText = Color::rgb(240, 244, 255);
inline constexpr Color kAdvertDim = Color::rgb(160, 170, 195);

inline constexpr float kCorner = 18;
inline constexpr float kEdge = 3;  // a panel's edge, when it has one

struct Outline {
    Color color{0, 0, 0, 0};
    float width = 0;
};
inline constexpr Outline kNoOutline{};
inline constexpr Outline kButtonOutline{Color::rgb(255, 255, 255, 70), 2};

// ---------------------------------------------------------------- placing

// An element and its rect in canvas coordinates (empty when it was placed by
// an anchor).
struct Node {
    eng::GameObject* obj = nullptr;
    Rect abs;
};

// Placed by its rect in canvas coordinates, whatever its parent.
Node element(eng::Engine& e, const Node& parent, const std::string& name, Rect r);
// Placed `at` from the parent's `anchor` point (the canvas's for a root).
Node anchored(eng::Engine& e, eng::GameObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size);

// ---------------------------------------------------------------- parts of an element

// A backdrop; it takes pointers only when it must block what lies under it.
eng::Panel& addPanel(eng::GameObject& o, Color c, float corner, bool blocks, Outline edge = kNoOutline);
eng::Label& addLabel(eng::GameObject& o, const std::string& text, float size, Color c,
                     eng::TextAlign align = eng::TextAlign::Center, bool bold = false);
eng::Button& addButton(eng::GameObject& o, Color c, float corner, Outline edge = kButtonOutline);

// ---------------------------------------------------------------- by rect

Node panel(eng::Engine& e, const Node& parent, const std::string& name, Rect r, Color c, bool blocks = false,
           Color edge = {0, 0, 0, 0});
eng::Ref<eng::Label> label(eng::Engine& e, const Node& parent, const std::string& name, Rect r,
                           const std::string& text, float size, Color c = kText,
                           eng::TextAlign align = eng::TextAlign::Center, bool bold = false);

struct ButtonNode {
    Node node;
    eng::Ref<eng::Button> button;
};
ButtonNode button(eng::Engine& e, const Node& parent, const std::string& name, Rect r, Color c,
                  Outline edge = kButtonOutline);
// A button with one caption ("<name>_caption") filling it.
struct Caption {
    constexpr Caption(float s = 38, Color c = kText, bool b = true) : size(s), color(c), bold(b) {}  // NOLINT: a size alone
    float size;
    Color color;
    bool bold;
};
ButtonNode captioned(eng::Engine& e, const Node& parent, const std::string& name, Rect r, Color c,
                     const std::string& caption, Caption look = {}, Outline edge = kButtonOutline);

}  // namespace scene::ui
