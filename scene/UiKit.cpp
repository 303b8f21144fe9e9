/*
 * Builds UI elements in two steps: a placing function creates the object, then an add function
 * puts a styled component on it. The rect builders chain both, relying on the canvas rect kept in
 * the parent's Node.
 */
#include "scene/UiKit.h"

namespace scene::ui {

using namespace eng;

Node element(Engine& e, const Node& parent, const std::string& name, Rect r) {
    // Subtracting the parent's canvas origin gives the local offset: under a parent at (100, 50),
    // a rect at (130, 70) is created at (30, 20).
    return {&createUiObject(e, name, parent.obj, {r.x - parent.abs.x, r.y - parent.abs.y}, {r.w, r.h}), r};
}

Node anchored(Engine& e, GameObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size) {
    // The rect stays empty, so element() under this node subtracts zero and passes its x and y on
    // unchanged.
    return {&createUiObject(e, name, parent, at, size, anchor), {}};
}

Panel& addPanel(GameObject& o, Color c, float corner, bool blocks, Outline edge) {
    auto& p = o.addComponent<Panel>();
    p.color = c;
    p.cornerRadius = corner;
    p.raycastTarget = blocks;
    p.outline = edge.color;
    p.outlineWidth = edge.width;
    return p;
}

Label& addLabel(GameObject& o, const std::string& text, float size, Color c, TextAlign align, bool bold) {
    auto& l = o.addComponent<Label>();
    l.text = text;
    l.fontSize = size;
    l.color = c;
    l.align = align;
    l.bold = bold;
    return l;
}

Button& addButton(GameObject& o, Color c, float corner, Outline edge) {
    auto& b = o.addComponent<Button>();
    b.color = c;
    b.cornerRadius = corner;
    b.outline = edge.color;
    b.outlineWidth = edge.width;
    return b;
}

Node panel(Engine& e, const Node& parent, const std::string& name, Rect r, Color c, bool blocks, Color edge) {
    Node n = element(e, parent, name, r);
    // An edge with zero alpha, the default, gets width 0.
    addPanel(*n.obj, c, kCorner, blocks, {edge, edge.a > 0 ? kEdge : 0});
    return n;
}

Ref<Label> label(Engine& e, const Node& parent, const std::string& name, Rect r, const std::string& text, float size,
                 Color c, TextAlign align, bool bold) {
    Node n = element(e, parent, name, r);
    return &addLabel(*n.obj, text, size, c, align, bold);
}

ButtonNode button(Engine& e, const Node& parent, const std::string& name, Rect r, Color c, Outline edge) {
    Node n = element(e, parent, name, r);
    return {n, &addButton(*n.obj, c, kCorner, edge)};
}

ButtonNode captioned(Engine& e, const Node& parent, const std::string& name, Rect r, Color c,
                     const std::string& caption, Caption look, Outline edge) {
    ButtonNode b = button(e, parent, name, r, c, edge);
    // The caption takes r itself: b.node.abs is also r, so its offset comes out as (0, 0).
    label(e, b.node, name + "_caption", r, caption, look.size, look.color, TextAlign::Center, look.bold);
    return b;
}

}  // namespace scene::ui
