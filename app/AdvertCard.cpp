/*
 * Turns a snapshot of the simulated advertising network into objects on screen. presentAdverts
 * compares the snapshot with what the scene holds: a missing card or strip is built, one already
 * there gets fresh captions and positions, and one no longer wanted is destroyed. Nothing is
 * remembered here between calls; objects are found again by name, so the names tie building and
 * updating together. Presses go the other way: each button calls the network, and its effect
 * appears with a later snapshot.
 */
#include "app/AdvertCard.h"

#include <cmath>
#include <functional>
#include <string>

#include "JiaoBen/YinXiao.h"
#include "platform/ui/Ui.h"
#include "scene/UiKit.h"

namespace app {

namespace {

using eng::Color;
using eng::GameObject;
using scene::ui::kAdvertDim;
using scene::ui::kAdvertText;

constexpr Color kCardShade = Color::rgb(12, 14, 24, 245);
constexpr Color kCardFace = Color::rgb(36, 44, 72);
constexpr Color kBadge = Color::rgb(250, 204, 21);
constexpr Color kBadgeText = Color::rgb(20, 20, 20);
constexpr Color kSkip = Color::rgb(90, 98, 120);
constexpr Color kClose = Color::rgb(34, 160, 90);
constexpr Color kBannerFace = Color::rgb(30, 64, 120);
constexpr float kBannerHeight = 170;

GameObject& element(eng::Engine& e, const std::string& name, GameObject* parent, eng::Vec2 anchor, eng::Vec2 at,
                    eng::Vec2 size) {
    return *scene::ui::anchored(e, parent, name, anchor, at, size).obj;
}

// Just the shade of a full card passes true for blocks, since it is the layer that takes the
// presses. The badge and the card's middle panel pass false.
eng::Panel& face(GameObject& o, Color c, float corner, bool blocks) { return scene::ui::addPanel(o, c, corner, blocks); }

eng::Label& text(eng::Engine& e, GameObject& parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 at,
                 eng::Vec2 size, const std::string& s, float fontSize, Color c, bool bold = false) {
    return scene::ui::addLabel(element(e, name, &parent, anchor, at, size), s, fontSize, c, eng::TextAlign::Center, bold);
}

// Looks the service up at the moment of the press, so no button keeps a pointer to it. With no
// service, or one of another type, the cast gives null and the press does nothing.
void withAds(void (ads::SimulatedAds::*what)()) {
    if (auto* sim = dynamic_cast<ads::SimulatedAds*>(ads::AdService::current())) (sim->*what)();
}
void endVideo(ads::SimulatedAds::Ending how) {
    if (auto* sim = dynamic_cast<ads::SimulatedAds*>(ads::AdService::current())) sim->endVideo(how);
}

// The corner is half the height, so the ends are round: 45 for a button 90 high. The caption's
// object is called name + "_caption", and showSplash finds it by that name to change its text.
void button(eng::Engine& e, GameObject& parent, const char* name, eng::Vec2 anchor, eng::Vec2 at, eng::Vec2 size,
            Color c, const std::string& caption, float fontSize, std::function<void()> onClick) {
    GameObject& o = element(e, name, &parent, anchor, at, size);
    scene::ui::addButton(o, c, size.y / 2, scene::ui::kNoOutline).bindInScene(std::move(onClick));
    text(e, o, std::string(name) + "_caption", {0.5f, 0.5f}, {0, 0}, size, caption, fontSize, kAdvertText, true);
}

// The yellow 广告 badge every advert carries, in the corner of `on`.
void badge(eng::Engine& e, GameObject& on, const std::string& name) {
    GameObject& b = element(e, name, &on, {0, 1}, {30, -30}, {130, 64});
    face(b, kBadge, 12, false);
    text(e, b, name + "_text", {0.5f, 0.5f}, {0, 0}, {130, 64}, "广告", 38, kBadgeText, true);
}

// Rounds up, so a countdown with 4.2 seconds left reads 5, and 0 appears only once no time is
// left.
std::string secondsText(double s) { return std::to_string(static_cast<int>(std::ceil(s))); }

// A full-screen card: a shade over everything, taking every press, and a
// face in the middle.
GameObject& fullCard(eng::Engine& e, const char* name, const std::string& title, const std::string& note) {
    // The card has no parent and the size of the whole canvas. The suffixes given to its children
    // matter: showVideo looks up the "_face" child to place and update the countdown.
    GameObject& card = element(e, name, nullptr, {0.5f, 0.5f}, {0, 0}, {eng::kCanvasWidth, eng::kCanvasHeight});
    face(card, kCardShade, 0, true);
    badge(e, card, std::string(name) + "_badge");
    GameObject& f = element(e, std::string(name) + "_face", &card, {0.5f, 0.5f}, {0, 80}, {860, 900});
    face(f, kCardFace, 40, false);
    text(e, f, std::string(name) + "_title", {0.5f, 1}, {0, -120}, {800, 110}, title, 72, kAdvertText, true);
    text(e, f, std::string(name) + "_note", {0.5f, 1}, {0, -250}, {800, 80}, note, 38, kAdvertDim);
    return card;
}

// Builds the card on the first call and then, on that call and each later one, sets the countdown
// and the buttons from the snapshot. A new card is therefore right from its first frame.
void showVideo(eng::Engine& e, const ads::SimulatedAds::Screen& s) {
    GameObject* card = e.findIncludingHidden(kAdvertCard);
    if (!card) {
        yinxiao::bofang(yinxiao::Guanggao);  // the card's own chime, heard through the hold
        card = &fullCard(e, kAdvertCard, "模拟激励视频", "测试用的广告网络，不播放真实广告");
        GameObject* f = card->child(std::string(kAdvertCard) + "_face");
        text(e, *f, kAdvertCountdown, {0.5f, 0.5f}, {0, -40}, {800, 200}, "", 96, kBadge, true);
        button(e, *card, kAdvertSkip, {1, 1}, {-30, -30}, {220, 90}, kSkip, "跳过", 40,
               [] { endVideo(ads::SimulatedAds::Ending::Skip); });
        button(e, *card, kAdvertClose, {0.5f, 0.5f}, {0, -520}, {420, 130}, kClose, "关闭并领取", 48,
               [] { endVideo(ads::SimulatedAds::Ending::Reward); });
    }
    // With 12.3 seconds left the line starts with 13; once the video is closable, the text says
    // the reward is ready instead.
    if (GameObject* c = card->child(std::string(kAdvertCard) + "_face"))
        if (GameObject* t = c->child(kAdvertCountdown))
            t->getComponent<eng::Label>()->text =
                s.closable ? "奖励已就绪" : secondsText(s.secondsLeft) + " 秒后可领取奖励";
    // One of the two buttons is active at a time: skip until the video is closable, then close,
    // which ends it with the reward.
    card->child(kAdvertSkip)->setActive(!s.closable);
    card->child(kAdvertClose)->setActive(s.closable);
}

void showSplash(eng::Engine& e, const ads::SimulatedAds::Screen& s) {
    GameObject* card = e.findIncludingHidden(kAdvertSplash);
    if (!card) {
        card = &fullCard(e, kAdvertSplash, "模拟开屏广告", "测试用的广告网络，不播放真实广告");
        // The caption starts empty because the lines below fill it on every call, the first
        // included.
        button(e, *card, kAdvertSplashSkip, {1, 1}, {-30, -30}, {260, 90}, kSkip, "", 40,
               [] { withAds(&ads::SimulatedAds::skipSplash); });
    }
    if (GameObject* b = card->child(kAdvertSplashSkip))
        if (GameObject* t = b->child(std::string(kAdvertSplashSkip) + "_caption"))
            t->getComponent<eng::Label>()->text = "跳过 " + secondsText(s.secondsLeft);
}

void showBanner(eng::Engine& e, const ads::SimulatedAds::Screen& s) {
    GameObject* strip = e.findIncludingHidden(kAdvertBanner);
    if (!strip) {
        strip = &element(e, kAdvertBanner, nullptr, {0.5f, 0}, {0, 0}, {eng::kCanvasWidth, kBannerHeight});
        // The strip itself is a button, so a press on it counts as a click on the banner, while
        // download and close have actions of their own.
        scene::ui::addButton(*strip, kBannerFace, 0, scene::ui::kNoOutline).bindInScene([] { withAds(&ads::SimulatedAds::clickBanner); });
        badge(e, *strip, std::string(kAdvertBanner) + "_badge");
        text(e, *strip, std::string(kAdvertBanner) + "_title", {0.5f, 0.5f}, {-60, 0}, {500, 100}, "模拟横幅广告",
             48, kAdvertText, true);
        button(e, *strip, kAdvertBannerDownload, {1, 0.5f}, {-130, 0}, {200, 90}, kClose, "下载", 40,
               [] { withAds(&ads::SimulatedAds::clickBannerDownload); });
        button(e, *strip, kAdvertBannerClose, {1, 1}, {-10, -10}, {70, 70}, kSkip, "×", 44,
               [] { withAds(&ads::SimulatedAds::closeBanner); });
    }
    // Baseline 0 keeps the strip on the bottom edge, 1 on the top; the offset moves it inwards.
    auto* r = strip->getComponent<eng::UiRect>();
    // Any baseline other than 1 means the bottom edge. With an offset of 50 the strip sits at y 50
    // above the bottom, or at y -50 from the top.
    const bool top = s.bannerBaseline == 1;
    r->anchor = r->pivot = {0.5f, top ? 1.0f : 0.0f};
    r->position = {0, top ? -float(s.bannerOffset) : float(s.bannerOffset)};
}

// Destroys the object instead of hiding it, so the next showing starts from a new one. When there
// is none it does nothing, which lets presentAdverts call it at each step.
void hide(eng::Engine& e, const char* name) {
    if (GameObject* o = e.findIncludingHidden(name)) e.destroy(*o);
}

}  // namespace

// Can be called with the same snapshot again and again. The hold on time is assigned on every
// call, not only when a video starts, so the first snapshot without a video also releases it.
void presentAdverts(eng::Engine& e, const ads::SimulatedAds::Screen& s) {
    using Card = ads::SimulatedAds::Screen::Card;
    // The game stands still under a video, from the frame the card covers it
    // to the frame it goes (which pays): nothing spawns, hits or ticks meanwhile.
    e.time().held = s.card == Card::Video;
    if (s.card == Card::Video)
        showVideo(e, s);
    else
        hide(e, kAdvertCard);
    if (s.card == Card::Splash)
        showSplash(e, s);
    else
        hide(e, kAdvertSplash);
    // The banner is decided apart from the card: it can be up together with a video or a splash,
    // whereas those two exclude each other.
    if (s.banner)
        showBanner(e, s);
    else
        hide(e, kAdvertBanner);
}

}  // namespace app
