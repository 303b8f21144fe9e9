/*
 * Dims priced buttons, flashes cards, shows badges and recolours the hit points, all from one
 * HudCues component on the Canvas. wireCues adds that component and hands it callbacks, which
 * onUpdate asks again each frame, so no cue has to be told when a balance changes. The button's
 * colours are recorded when a cue first touches it, and each repaint starts from that record.
 */
#include "scene/HudCues.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "JiaoBen/GouMai.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/draw/Drawables.h"
#include "scene/HudTuning.h"
#include "scene/WorldTuning.h"

namespace scene {

namespace {

// Linear blend of all four channels, alpha included: k = 0 gives a, k = 1 gives b. k is not
// clamped, so callers keep it within 0 to 1.
eng::Color mix(eng::Color a, eng::Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// Walks the descendants depth first and stores each label with its present colour. A label on `o`
// itself is not collected.
void collectLabels(eng::GameObject& o, std::vector<std::pair<eng::Ref<eng::Label>, eng::Color>>& out) {
    for (const eng::ObjectRef& c : o.children()) {
        if (!c) continue;
        if (auto* l = c->getComponent<eng::Label>()) out.emplace_back(l, l->color);
        collectLabels(*c.get(), out);
    }
}

ZidanButton* manager() { return ZidanButton::zidanbuttondanli(); }

// The supporter video can be watched again: its cooldown is over (its lock
// is gone) and there are videos to watch.
bool supporterClaimWaiting(const ZidanButton& zb) {
    const ads::AdService* s = ads::AdService::current();
    // Strictly below zero: at exactly 0 the claim does not count as waiting yet.
    return zb.time6 < 0 && s && s->initialised();
}

// A watched supporter video opened the magic circle, not yet claimed.
bool magicCircleClaimWaiting(const ZidanButton& zb) { return zb.guankancishu >= 1 && zb.isLingquMofazhen < 1; }

}  // namespace

Purse Purse::of(const ZidanButton& zb) { return {zb.jinbishu, zb.lvbaoshi, zb.shadishu, zb.yiyongJinengdian}; }

// One falling balance is enough, even if another rose in the same click. Points count the other
// way round: using them raises pointsUsed, so a drop in it is no spending.
bool Purse::spentSince(const Purse& b) const {
    return coins < b.coins || gems < b.gems || kills < b.kills || pointsUsed > b.pointsUsed;
}

HudCues* HudCues::find(eng::Engine& e) { return e.findComponent<HudCues>(); }

// Finds the button's entry or makes one, taking its current colours as the undimmed ones. The
// reference holds only until looks_ next grows or is pruned, so use it at once.
HudCues::Look& HudCues::look(eng::GameObject& button) {
    for (Look& l : looks_)
        if (l.obj.get() == &button) return l;
    Look l;
    l.obj = &button;
    if (auto* p = button.getComponent<eng::Panel>()) l.panel = p->color;
    collectLabels(button, l.labels);
    looks_.push_back(std::move(l));
    return looks_.back();
}

// Unlike look(), adds no entry, so asking about an unknown button leaves the list as it was.
const HudCues::Look* HudCues::find(const eng::GameObject& button) const {
    for (const Look& l : looks_)
        if (l.obj.get() == &button) return &l;
    return nullptr;
}

void HudCues::addPriced(eng::GameObject& button, std::function<bool()> affordable) {
    look(button).affordable = std::move(affordable);
}

// A second flash during the first restarts the full time instead of adding to it.
void HudCues::flash(eng::GameObject& button) { look(button).flash = hud::kFlashSeconds; }

bool HudCues::dimmed(const eng::GameObject& button) const {
    const Look* l = find(button);
    return l && l->dimmed;
}

float HudCues::flashing(const eng::GameObject& button) const {
    const Look* l = find(button);
    return l ? std::clamp(l->flash / hud::kFlashSeconds, 0.0f, 1.0f) : 0.0f;
}

// Mixes from the stored colours, not the shown ones; otherwise the dimming would build up frame
// after frame. It also overwrites any panel colour set elsewhere on a tracked button.
void HudCues::paint(Look& l) {
    eng::GameObject* o = l.obj.get();
    if (!o) return;
    eng::Color panel = l.dimmed ? mix(l.panel, hud::kDimmedCard, hud::kDimmedCardMix) : l.panel;
    // The flash goes over the dimming and fades linearly: with 0.175 s of 0.35 left, the mix is
    // 0.65 * 0.5 = 0.325.
    if (l.flash > 0) panel = mix(panel, hud::kFlashColour, hud::kFlashMix * l.flash / hud::kFlashSeconds);
    if (auto* p = o->getComponent<eng::Panel>()) p->color = panel;
    for (auto& [label, colour] : l.labels)
        if (eng::Label* lb = label.get())
            lb->color = l.dimmed ? mix(colour, hud::kDimmedText, hud::kDimmedTextMix) : colour;
}

void HudCues::addBadge(eng::GameObject& button, std::function<std::string()> mark) {
    eng::Engine& e = button.engine();
    if (!button.getComponent<eng::UiRect>()) return;
    eng::GameObject& b = eng::createUiObject(e, button.name() + "_jiaobiao", &button,
                                             {-hud::kBadgeInset, -hud::kBadgeInset}, {hud::kBadgeH, hud::kBadgeH},
                                             {1, 1});
    auto& face = b.addComponent<eng::Panel>();
    face.color = hud::kBadgeBg;
    face.cornerRadius = hud::kBadgeH / 2;
    face.outline = hud::kBadgeEdge;
    face.outlineWidth = hud::kEdge;
    face.raycastTarget = false;  // the press is the button's
    eng::GameObject& t = eng::createUiObject(e, button.name() + "_jiaobiao_text", &b, {0, 0},
                                             {hud::kBadgeH, hud::kBadgeH}, {0.5f, 0.5f});
    auto& l = t.addComponent<eng::Label>();
    l.fontSize = hud::kFontBadge;
    l.color = hud::kText;
    l.bold = true;
    // Hidden until updateBadges has asked the mark for the first time.
    b.setActive(false);
    badges_.push_back({&b, &l, std::move(mark)});
}

void HudCues::updateBadges() {
    badges_.erase(std::remove_if(badges_.begin(), badges_.end(), [](const Badge& b) { return !b.obj; }),
                  badges_.end());
    for (Badge& b : badges_) {
        // Calling an empty std::function throws, so a badge without a mark counts as having
        // nothing to say.
        const std::string m = b.mark ? b.mark() : std::string();
        b.obj->setActive(!m.empty());
        if (m.empty()) continue;
        eng::Label* l = b.label.get();
        // Text and width change together, so an unchanged mark needs neither set again, even after
        // the badge was hidden.
        if (!l || l->text == m) continue;
        l->text = m;
        // A pill as wide as its mark: a round dot for one character.
        const float w = hud::kBadgeH + hud::kBadgeGrow * static_cast<float>(std::max<size_t>(m.size(), 1) - 1);
        if (auto* r = b.obj->getComponent<eng::UiRect>()) r->size.x = w;
        // The text has its own rect, which must widen with the pill: "99+" makes both 50 + 20 * 2
        // = 90. Size counts bytes, so a non-ASCII mark comes out wider.
        if (auto* r = l->gameObject().getComponent<eng::UiRect>()) r->size.x = w;
    }
}

void HudCues::onUpdate() {
    const float dt = engine().time().unscaledDeltaTime;
    // Entries of destroyed buttons go first, so their price rules are no longer asked.
    looks_.erase(std::remove_if(looks_.begin(), looks_.end(), [](const Look& l) { return !l.obj; }), looks_.end());
    for (Look& l : looks_) {
        l.dimmed = l.affordable && !l.affordable();
        l.flash = std::max(0.0f, l.flash - dt);
        paint(l);
    }
    updateBadges();
    warnHitPoints();
}

void HudCues::warnHitPoints() {
    Player* p = Player::player();
    if (!p) return;
    // Strictly below the share, so hit points exactly on it keep the normal colour. Both colours
    // are set every frame, which undoes the warning after healing.
    const bool low = static_cast<double>(p->playHp) < world::kHpWarnShare * static_cast<double>(p->playZongHp);
    if (eng::Label* l = p->playXuexianshi.get()) l->color = low ? world::kHpWarnColour : world::kHpColour;
    if (eng::GameObject* bar = p->playXuetiao.get())
        for (const eng::ObjectRef& c : bar->children())
            if (auto* s = c ? c->getComponent<eng::SpriteRenderer>() : nullptr)
                s->color = low ? world::kHpWarnColour : world::kCraftBarColour;
}

void wireCues(eng::Engine& e) {
    eng::GameObject* canvas = e.find("Canvas");
    if (!canvas) return;
    HudCues& cues = canvas->addComponent<HudCues>();
    // Each purchase's buttons are dim while its rule says it cannot be bought,
    // the very rule its handler asks.
    for (const goumai::Row& row : goumai::rows())
        for (const char* name : row.buttons)
            if (name)
                if (eng::GameObject* b = e.findIncludingHidden(name))
                    cues.addPriced(*b, [r = &row] {
                        // The manager is looked up at each call, and without one the button stays
                        // undimmed. The row is held by pointer, so the purchase table must outlive
                        // this callback.
                        const ZidanButton* zb = manager();
                        return !zb || goumai::canBuy(*zb, *r);
                    });

    // Badges: free skill points while a skill can take one, and the claims
    // waiting in the shop, on the shop's button too.
    auto badge = [&](const char* name, std::function<std::string(const ZidanButton&)> mark) {
        if (eng::GameObject* b = e.findIncludingHidden(name))
            cues.addBadge(*b, [mark] {
                const ZidanButton* zb = manager();
                return zb ? mark(*zb) : std::string();
            });
    };
    badge("Jineng", [](const ZidanButton& zb) {
        // Widened before subtracting, so the difference cannot overflow 32 bits.
        const int64_t free = int64_t{zb.zongJinengdian} - zb.yiyongJinengdian;
        bool room = false;
        // One skill below its maximum is enough; with all of them full, leftover points raise no
        // badge.
        for (const SkillRule& r : kSkillRules) room = room || zb.*r.points < r.maxPoints;
        if (free <= 0 || !room) return std::string();
        // Caps the badge at three characters: 99 shows "99", 100 shows "99+".
        return free > 99 ? std::string("99+") : std::to_string(free);
    });
    badge("loadRewardVideoVerticalButton",
          [](const ZidanButton& zb) { return supporterClaimWaiting(zb) ? std::string("!") : std::string(); });
    badge("mofazhenlingqubt",
          [](const ZidanButton& zb) { return magicCircleClaimWaiting(zb) ? std::string("!") : std::string(); });
    badge("shangdianbut", [](const ZidanButton& zb) {
        const bool waiting = supporterClaimWaiting(zb) || magicCircleClaimWaiting(zb);
        // A waiting claim alone is not enough here: shangdian must be set as well.
        return zb.shangdian && waiting ? std::string("!") : std::string();
    });
}

}  // namespace scene
