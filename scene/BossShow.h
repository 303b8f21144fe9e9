// How the boss comes and goes, without touching its rules: it grows and
// fades in where it is called while a banner over the field names its
// level, and where it dies a burst goes off (its "boss1_boom" template, in
// scene/World.cpp). Only sprites and the banner change; its colliders,
// place and numbers are the game's.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/draw/Drawables.h"
#include "platform/ui/Ui.h"

namespace scene {

// The banner "bossdengchang": shown with a text, it fades in, holds and
// fades out on game time, then hides itself.
class BossBanner : public eng::Component {
public:
    eng::Ref<eng::Panel> face;
    eng::Ref<eng::Label> text;
    float seconds = 1.8f;
    void show(const std::string& words);
    void onUpdate() override;

private:
    void paint(float alpha);
    float age_ = 0;
    eng::Color face_, edge_, words_;
    bool captured_ = false;
};

// On the boss: its body, core and halo grow from a quarter of their size
// and fade in over `seconds`; its creation shows the banner with its level.
class BossEntrance : public eng::Component {
public:
    float seconds = 0.6f;
    float from = 0.25f;
    void onCreate() override;
    void onUpdate() override;

private:
    struct Part {
        eng::Ref<eng::SpriteRenderer> sprite;
        eng::Vec2 size;
        float alpha;
    };
    void apply();
    std::vector<Part> parts_;
    float age_ = 0;
};

// The banner's words for a boss of `level`.
std::string bossBannerText(int level);

}  // namespace scene
