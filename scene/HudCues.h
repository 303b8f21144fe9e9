// Cues on the HUD that change nothing in the game: a button whose price
// cannot be paid now is dimmed, a click that spent coins, gems, kills or
// skill points flashes its card, a badge on a button tells of something
// waiting behind it (free skill points, a claim), and the craft's hit points
// turn red when they run low.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

class ZidanButton;

namespace scene {

// What a click may spend; a purchase is a click after which any of it is less.
struct Purse {
    int32_t coins = 0, gems = 0, kills = 0, pointsUsed = 0;
    static Purse of(const ZidanButton& zb);
    bool spentSince(const Purse& before) const;
};

class HudCues : public eng::Component {
public:
    static HudCues* find(eng::Engine& e);  // the live one, or nullptr

    // Dims `button` (its card and captions) while `affordable` says no.
    void addPriced(eng::GameObject& button, std::function<bool()> affordable);
    // Brightens the card for a moment, on real time (the shop stops the game's).
    void flash(eng::GameObject& button);
    bool dimmed(const eng::GameObject& button) const;
    float flashing(const eng::GameObject& button) const;  // 0 when not, up to 1
    // A red badge in the top right corner of `button`, named "<button>_jiaobiao",
    // shown while `mark` says something ("3", "!"), hidden while it is empty.
    void addBadge(eng::GameObject& button, std::function<std::string()> mark);

    void onUpdate() override;

private:
    struct Badge {
        eng::ObjectRef obj;
        eng::Ref<eng::Label> label;
        std::function<std::string()> mark;
    };
    std::vector<Badge> badges_;
    void updateBadges();

    struct Look {
        eng::ObjectRef obj;
        eng::Color panel;
        std::vector<std::pair<eng::Ref<eng::Label>, eng::Color>> labels;
        std::function<bool()> affordable;  // empty: never dimmed
        bool dimmed = false;
        float flash = 0;  // seconds left
    };
    Look& look(eng::GameObject& button);
    const Look* find(const eng::GameObject& button) const;
    void paint(Look& l);
    void warnHitPoints();

    std::vector<Look> looks_;
};

// Adds the cues to the scene: prices of the upgrade cards, enhancements,
// skills and shop, and the hit-point warning. Runs once both halves exist.
void wireCues(eng::Engine& e);

}  // namespace scene
