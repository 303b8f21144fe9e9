/*
 * Binds the panel's buttons to the advertising service and turns the service's callbacks into
 * text. A load button starts loadRoutine, which initialises the service if needed, waits for it,
 * then replaces the stored advert of that kind and asks the new one to load. A play button passes
 * through ready() and shows the stored advert, so a load has to come first. Listeners reach the
 * panel through a handle and report by ShowText or the error log. The stored adverts and
 * mainThreadId are the state these steps share.
 */
#include "JiaoBen/Shipin.h"

#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

std::thread::id Shipin::mainThreadId;

namespace {

const char* yesNo(bool b) { return b ? "True" : "False"; }
// Has to be called inside the callback itself, since it compares the thread it runs on at that
// moment with the one onCreate recorded.
std::string onMain() { return yesNo(std::this_thread::get_id() == Shipin::mainThreadId); }
std::string orNull(const ads::Message& m) { return m ? *m : "NULL"; }

// An integer as typed, 0 when the text is not one (spaces around it and a
// sign allowed).
int parseTyped(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    // Text that is empty or only spaces and tabs stops here, before e, which is then npos too, is
    // used for a length.
    if (b == std::string::npos) return 0;
    std::string_view t(s.data() + b, e - b + 1);
    // from_chars takes a minus sign but no plus, so the plus is dropped first and " +12 " becomes
    // 12. A lone "+" is kept, fails to parse and gives 0.
    if (t.size() > 1 && t[0] == '+') t.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must use up the whole trimmed text: "12a" stops at the a and gives 0, and so does
    // a value too large for an int.
    return ec == std::errc() && end == t.data() + t.size() ? v : 0;
}

enum Kind { kVideo, kBanner, kSplash };

}  // namespace

// ---------------------------------------------------------------- privacy and listeners

// The panel's privacy answers: it tries what a network may ask, but never
// the location.
constexpr ads::PrivacyAnswers kPrivacy{.phoneState = true,
                                       .wifiState = true,
                                       .writeExternalStorage = true,
                                       .readInstalledPackages = true,
                                       .androidId = true};

// What every listener shares: the panel, reached through a handle, so an
// event after the panel has gone says nothing.
struct PanelListener {
    explicit PanelListener(Shipin* panel) : example(panel) {}
    eng::Ref<Shipin> example;
    void show(const std::string& s) const {
        if (Shipin* p = example.get()) p->ShowText(s);
    }
    // Goes to the log alone, without the label, prefix and time that show() adds through ShowText.
    void error(const std::string& s) const {
        if (Shipin* p = example.get()) p->engine().log().error(s);
    }
};

class Shipin::RewardVideoAdLoadListener final : public ads::RewardVideoLoadListener, PanelListener {
public:
    using PanelListener::PanelListener;
    void onError(int code, const ads::Message& m) override {
        error("加载激励视频错误! 错误 code: " + std::to_string(code) + " message: " + orNull(m));
    }
    void onCached(ads::RewardVideoAd& ad) override {
        // The advert arrives as a reference, so the True after "ad != null" is fixed text; only
        // the thread answer is worked out.
        show(ad.type() + "素材 Cached 完毕! ad != null: True Thread On MainThread: " + onMain());
    }
    void onLoaded(ads::RewardVideoAd& ad) override {
        show(ad.type() + "素材 Load 完毕! ad != null: True Thread On MainThread: " + onMain());
    }
};

class Shipin::RewardVideoAdInteractionListener final : public ads::RewardVideoInteractionListener, PanelListener {
public:
    using PanelListener::PanelListener;
    void onShown(ads::RewardVideoAd& ad) override { event(ad, "shown"); }
    void onClosed(ads::RewardVideoAd& ad) override { event(ad, "closed"); }
    void onVideoComplete(ads::RewardVideoAd& ad) override { event(ad, "video complete"); }
    void onVideoError(ads::RewardVideoAd& ad) override { event(ad, "video error"); }
    void onSkipped(ads::RewardVideoAd& ad) override { event(ad, "skipped"); }
    // Only reported: the panel pays nothing.
    void onRewardVerify(ads::RewardVideoAd& ad, bool verified, int amount, const std::string& name, int code,
                        const ads::Message& m) override {
        show(std::string(kAdPrefix) + ad.type() + " reward verified rewardVerify: " + yesNo(verified) +
             " rewardAmount: " + std::to_string(amount) + " rewardName: " + name + " code: " + std::to_string(code) +
             " msg: " + orNull(m));
    }

private:
    // ShowText puts kPrefix in front of this, so a closed advert reads "[Qelvar:Brimlo]
    // [Qelvar::AD] ", its type, " closed" and then the time.
    void event(ads::RewardVideoAd& ad, const char* what) { show(std::string(kAdPrefix) + ad.type() + " " + what); }
};

class Shipin::BannerAdLoadListener final : public ads::BannerLoadListener, PanelListener {
public:
    using PanelListener::PanelListener;
    void onError(int code, const ads::Message& m) override {
        error("加载Banner错误! 错误 code: " + std::to_string(code) + " message: " + orNull(m));
    }
    void onLoaded(ads::BannerAd& ad) override {
        show(ad.type() + "广告 Loaded 完毕! ad != null: True Thread On MainThread: " + onMain());
    }
};

class Shipin::BannerAdInteractionListener final : public ads::BannerInteractionListener, PanelListener {
public:
    using PanelListener::PanelListener;
    void onClosed(ads::BannerAd& ad) override { event(ad, "closed"); }
    void onClicked(ads::BannerAd& ad) override { event(ad, "clicked"); }
    void onDownloadClicked(ads::BannerAd& ad) override { event(ad, "download clicked"); }

private:
    void event(ads::BannerAd& ad, const char* what) { show(std::string(kAdPrefix) + ad.type() + "视频 " + what); }
};

class Shipin::SplashAdLoadListener final : public ads::SplashLoadListener, PanelListener {
public:
    using PanelListener::PanelListener;
    void onError(int code, const ads::Message& m) override {
        error("加载Splash错误! 错误 code: " + std::to_string(code) + " message: " + orNull(m));
    }
    void onLoaded(ads::SplashAd& ad) override {
        show(std::string(kAdPrefix) + ad.type() + "广告 loaded! ad != null: True Thread On MainThread: " + onMain());
    }
};

class Shipin::SplashAdInteractionListener final : public ads::SplashInteractionListener, PanelListener {
public:
    using PanelListener::PanelListener;
    void onSkipped(ads::SplashAd& ad) override { event(ad, "skipped"); }
    void onTimeOver(ads::SplashAd& ad) override { event(ad, "time over"); }

private:
    void event(ads::SplashAd& ad, const char* what) { show(std::string(kAdPrefix) + ad.type() + "视频 " + what); }
};

class Shipin::UserActionUploadListener final : public ads::UploadListener, PanelListener {
public:
    using PanelListener::PanelListener;
    void onSuccess() override { show("上报成功"); }
    void onFailure(int code, const ads::Message& m) override {
        show("上报失败 code: " + std::to_string(code) + " message: " + orNull(m));
    }
};

// ---------------------------------------------------------------- the panel

void Shipin::onCreate() {
    // Set before the buttons are bound, so a load or show started from one has an id to compare
    // with. This relies on onCreate running on the main thread.
    mainThreadId = std::this_thread::get_id();
    const std::pair<eng::Ref<eng::Button>*, void (Shipin::*)()> plain[] = {
        {&initButton, &Shipin::Init},
        {&uploadUserActionButton, &Shipin::OnClickUserActionButton},
        {&requestPermissionButton, &Shipin::RequestPermission},
        {&playRewardVideoButton, &Shipin::PlayRewardVideoAd},
        {&playBannerButton, &Shipin::PlayBannerAd},
        {&playSplashButton, &Shipin::PlaySplashAd},
    };
    const std::pair<eng::Ref<eng::Button>*, std::pair<void (Shipin::*)(bool), bool>> loads[] = {
        {&loadRewardVideoVerticalButton, {&Shipin::LoadRewardVideoAd, false}},
        {&loadRewardVideoHorizontalButton, {&Shipin::LoadRewardVideoAd, true}},
        {&loadBannerVerticalButton, {&Shipin::LoadBannerAd, false}},
        {&loadBannerHorizontalButton, {&Shipin::LoadBannerAd, true}},
        {&loadSplashVerticalButton, {&Shipin::LoadSplashAd, false}},
        {&loadSplashHorizontalButton, {&Shipin::LoadSplashAd, true}},
    };
    // The click handlers keep this handle rather than `this`, so a click after the panel has gone
    // does nothing.
    eng::Ref<Shipin> me(this);
    for (auto& [button, handler] : plain)
        if (eng::Button* b = button->get()) {
            // Clearing first leaves one handler per button, so a press cannot run the method
            // twice; handlers added earlier by other code go too.
            b->removeAllListeners();
            // The method pointer is copied into the handler because the table is local to onCreate
            // and is gone by the time of a click.
            b->addListener([me, h = handler] {
                if (Shipin* p = me.get()) (p->*h)();
            });
        }
    for (auto& [button, load] : loads)
        if (eng::Button* b = button->get()) {
            b->removeAllListeners();
            b->addListener([me, h = load.first, horizontal = load.second] {
                if (Shipin* p = me.get()) (p->*h)(horizontal);
            });
        }
}

void Shipin::ShowText(const std::string& content) {
    const eng::CalendarTime t = engine().clock().local();
    char when[40];
    // Only the minutes are padded: 5 March 2031 at 9:07 gives "2031/3/5 9:07". snprintf cuts the
    // text at the buffer's end rather than write past it.
    std::snprintf(when, sizeof when, "%d/%d/%d %d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    std::string line = kPrefix + content + " | Time: " + when;
    // The label is set before the log call, because the move there may leave `line` empty.
    if (eng::Label* l = infoText.get()) l->setText(line);
    engine().log().info(std::move(line));
}

void Shipin::Init() {
    ads::AdService* s = ads::AdService::current();
    // Without the publisher's settings nothing can be initialised; say so
    // rather than claim it is done.
    if (!s || !s->settings) {
        ShowText("没有广告设置,无法初始化");
        return;
    }
    ads::Config c;
    c.media = *s->settings;
    c.debugLog = false;
    c.mediaVersion = "1";
    s->init(c, std::make_shared<ads::FixedPrivacy>(kPrivacy));
    ShowText("初始化完毕");
}

void Shipin::RequestPermission() {
    ads::AdService* s = ads::AdService::current();
    if (!s || !s->initialised()) {
        ShowText("Brimlo 需要先初始化!");
        return;
    }
    s->requestPermissions();
    ShowText("请求权限");
}

void Shipin::LoadRewardVideoAd(bool horizontal) { startRoutine(loadRoutine(kVideo, horizontal)); }
void Shipin::LoadBannerAd(bool isHorizontal) { startRoutine(loadRoutine(kBanner, isHorizontal)); }
void Shipin::LoadSplashAd(bool isHorizontal) { startRoutine(loadRoutine(kSplash, isHorizontal)); }

eng::Routine Shipin::loadRoutine(int kind, bool horizontal) {
    auto initialised = [] {
        ads::AdService* s = ads::AdService::current();
        return s && s->initialised();
    };
    if (!initialised()) {
        ShowText("Brimlo 没有初始化!将自动初始化");
        Init();
        // Init returning is not taken as ready: the routine sleeps until the service itself says
        // it is initialised.
        co_await eng::until(initialised);
        ShowText("Brimlo 初始化完毕");
    }
    // Fetched after the wait, not before it, as the current service may have changed while the
    // routine slept.
    ads::AdService* s = ads::AdService::current();
    if (!s) co_return;
    ads::AdRequest r;
    r.userId = "123";
    switch (kind) {
        case kVideo:
            // The old advert is disposed and dropped before the new one is made, so the panel
            // holds at most one of each kind, the one requested last.
            if (rewardVideoAd) rewardVideoAd->dispose();
            rewardVideoAd.reset();
            r.spaceId = horizontal ? LANDSCAPE_REWARD_ID : PORTRAIT_REWARD_ID;
            r.extra = "{}";
            r.rewardName = "QelvarRewardName";
            r.rewardCount = 9;
            // Stored before the load has finished, so a non-null rewardVideoAd tells the play
            // button only that a load was started; the outcome comes through the listener.
            rewardVideoAd = s->createRewardVideo(r);
            rewardVideoAd->load(std::make_shared<RewardVideoAdLoadListener>(this));
            break;
        case kBanner:
            if (bannerAd) bannerAd->dispose();
            bannerAd.reset();
            r.spaceId = horizontal ? LANDSCAPE_BANNER_ID : PORTRAIT_BANNER_ID;
            bannerAd = s->createBanner(r);
            bannerAd->load(std::make_shared<BannerAdLoadListener>(this));
            break;
        // Takes kSplash, and would take any other number too, so a new kind needs its own case
        // above.
        default:
            if (splashAd) splashAd->dispose();
            splashAd.reset();
            r.spaceId = horizontal ? LANDSCAPE_SPLASH_ID : PORTRAIT_SPLASH_ID;
            r.extra = "{}";
            splashAd = s->createSplash(r);
            splashAd->load(std::make_shared<SplashAdLoadListener>(this));
            break;
    }
}

// The two checks every play button makes first.
bool Shipin::ready(ads::AdService*& service) {
    // Written even when the answer is false, and then it may be null, so a caller may use it only
    // after true.
    service = ads::AdService::current();
    if (!service || !service->initialised()) {
        ShowText("Brimlo 需要先初始化!");
        return false;
    }
    return true;
}

void Shipin::PlayRewardVideoAd() {
    ads::AdService* s = nullptr;
    if (!ready(s)) return;
    // Separate from ready(), because the service can be initialised with nothing loaded yet. This
    // refusal goes only to the log.
    if (!rewardVideoAd) {
        engine().log().error(std::string(kAdPrefix) + "未加载好视频,无法播放!");
        return;
    }
    rewardVideoAd->show(std::make_shared<RewardVideoAdInteractionListener>(this));
}

void Shipin::PlaySplashAd() {
    ads::AdService* s = nullptr;
    if (!ready(s)) return;
    if (!splashAd) {
        engine().log().error(std::string(kAdPrefix) + "未加载好视频,无法播放!");
        return;
    }
    splashAd->show(std::make_shared<SplashAdInteractionListener>(this));
}

void Shipin::PlayBannerAd() {
    ads::AdService* s = nullptr;
    if (!ready(s)) return;
    if (!bannerAd) {
        engine().log().error(std::string(kAdPrefix) + "未加载好视频,无法播放!");
        return;
    }
    // A missing input field counts as empty text, which parseTyped turns into 0.
    const int baseline = parseTyped(bannerBaselineInput ? bannerBaselineInput->text : std::string());
    if (baseline != 0 && baseline != 1) engine().log().error("Banner Baseline 只能设置成 0 或者 1");
    const int offset = parseTyped(bannerOffsetInput ? bannerOffsetInput->text : std::string());
    bannerAd->setBaseline(baseline);
    bannerAd->setOffset(offset);
    bannerAd->show(std::make_shared<BannerAdInteractionListener>(this));
}

void Shipin::OnClickUserActionButton() {
    ads::AdService* s = ads::AdService::current();
    if (!s) return;
    // The cast drops what is below a millisecond, so 12.3456 seconds becomes 12345.
    const auto nowMs = static_cast<int64_t>(engine().clock().unixSeconds() * 1000.0);
    std::vector<ads::UserAction> actions;
    // Three sample actions share one time; their last two fields are 0 and 0, then 1000 and 1,
    // then 2000 and 0.
    for (int32_t i = 0; i < 3; ++i) actions.push_back({i, nowMs, int64_t(i) * 1000, i & 1});
    s->uploadUserActions(std::move(actions), std::make_shared<UserActionUploadListener>(this));
}

const eng::ClassInfo& Shipin::classInfo() const {
    // Built once, on the first call. It names methods that take no arguments; the load methods
    // need a bool and are reached through the table in onCreate.
    static const eng::ClassInfo info = eng::classInfo<Shipin>(
        "Shipin", {{"Init", &Shipin::Init},
                   {"RequestPermission", &Shipin::RequestPermission},
                   {"PlayRewardVideoAd", &Shipin::PlayRewardVideoAd},
                   {"PlayBannerAd", &Shipin::PlayBannerAd},
                   {"PlaySplashAd", &Shipin::PlaySplashAd},
                   {"OnClickUserActionButton", &Shipin::OnClickUserActionButton}});
    return info;
}
