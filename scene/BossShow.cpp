/*
 * Fades a level banner in and out and grows a boss to full size as it appears.
 * BossEntrance::onCreate records its sprites' full size and alpha, applies the first frame, then
 * finds the banner by name, hidden or not, and calls show, which activates it. From there each
 * runs on its own age in onUpdate; they share no state.
 */
#include "scene/BossShow.h"

#include <algorithm>

#include "JiaoBen/Boss1.h"
#include "platform/core/Numbers.h"

namespace scene {

std::string bossBannerText(int level) { return "第" + eng::formatInt(level) + "级BOSS来袭！"; }

void BossBanner::show(const std::string& words) {
    // Captured on the first show only: paint overwrites these colours, so a show in mid-fade would
    // otherwise take faded ones as full.
    if (!captured_) {
        if (eng::Panel* p = face.get()) face_ = p->color, edge_ = p->outline;
        if (eng::Label* l = text.get()) words_ = l->color;
        captured_ = true;
    }
    if (eng::Label* l = text.get()) l->setText(words);
    age_ = 0;
    paint(0);
    gameObject().setActive(true);
}

void BossBanner::paint(float a) {
    auto faded = [a](eng::Color c) { return eng::Color{c.r, c.g, c.b, c.a * a}; };
    if (eng::Panel* p = face.get()) {
        p->color = faded(face_);
        p->outline = faded(edge_);
    }
    if (eng::Label* l = text.get()) l->color = faded(words_);
}

void BossBanner::onUpdate() {
    age_ += engine().time().deltaTime;
    if (age_ >= seconds) {
        gameObject().setActive(false);
        return;
    }
    constexpr float kIn = 0.15f, kOut = 0.4f;
    // The smaller ramp wins: with seconds at 1.8, ages 0.075 and 1.6 both give alpha 0.5.
    paint(std::clamp(std::min(age_ / kIn, (seconds - age_) / kOut), 0.0f, 1.0f));
}

void BossEntrance::onCreate() {
    auto take = [this](eng::GameObject* o) {
        if (!o) return;
        if (auto* s = o->getComponent<eng::SpriteRenderer>()) parts_.push_back({s, s->size, s->color.a});
    };
    take(&gameObject());
    take(gameObject().child("hexin"));
    take(gameObject().child("guanghuan"));
    apply();
    const Boss1* boss = gameObject().getComponent<Boss1>();
    if (eng::GameObject* b = engine().findIncludingHidden("bossdengchang"))
        if (auto* banner = b->getComponent<BossBanner>()) banner->show(bossBannerText(boss ? boss->xueliang : 1));
}

void BossEntrance::onUpdate() {
    if (age_ >= seconds) return;
    age_ += engine().time().deltaTime;
    apply();
}

void BossEntrance::apply() {
    const float k = seconds > 0 ? std::clamp(age_ / seconds, 0.0f, 1.0f) : 1.0f;
    // Growth slows towards the end while alpha stays linear: at k 0.5, eased is 0.75 and scale
    // 0.25 + 0.75 * 0.75 = 0.8125.
    const float eased = 1 - (1 - k) * (1 - k);
    const float scale = from + (1 - from) * eased;
    for (const Part& p : parts_)
        if (eng::SpriteRenderer* s = p.sprite.get()) {
            s->size = p.size * scale;
            s->color.a = p.alpha * k;
        }
}

}  // namespace scene
