/*
 * Plays an advertising network inside the game. Adverts register their loads and showings as
 * activities in the shared Impl, whose step() runs at frame starts through Engine::post: it counts
 * down the initialisation, runs the activities, delivers the events raised so far and hands the
 * screen to the presenter. Steps go on while work is pending and stop when there is none. An
 * advert must be loaded before it can be shown, and loading needs a finished init. Adverts point
 * to Impl weakly while activities hold adverts strongly, so the two do not keep each other alive
 * in a circle.
 */
#include "platform/ads/SimulatedAds.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdSettings.h"

namespace ads {

namespace {

const std::string kRewardVideoType = "RewardVideo";
const std::string kBannerType = "Banner";
const std::string kSplashType = "Splash";

// A load goes from Idle through Loading to Loaded; a showing leaves Loaded and comes back to it,
// so one load serves many showings. A failed load stays Idle and may be tried again.
enum class Phase { Idle, Loading, Loaded, Showing };

class SimVideo;
class SimSplash;
class SimBanner;

}  // namespace

struct SimulatedAds::Impl : std::enable_shared_from_this<SimulatedAds::Impl> {
    // Something the network is busy with: a load or a showing. Its step
    // returns false once it is over.
    struct Activity {
        const void* ad;
        // The steps capture their advert as a bare this, so a caller that drops its advert during
        // a load would leave them with a dangling pointer if the activity did not own it too.
        std::shared_ptr<void> hold;  // keeps the advert alive meanwhile
        std::function<bool(double dt)> step;
    };

    eng::Engine& engine;
    Mode mode;
    Timing timing;
    Presenter presenter;
    Screen screen;

    bool initRequested = false, isInitialised = false;
    double initLeft = 0;
    std::shared_ptr<const PrivacyController> privacy;

    std::vector<Activity> activities;
    std::vector<std::function<void()>> events;  // delivered at the next step
    // What is on screen: one full-screen card at most, and a banner strip.
    std::weak_ptr<SimVideo> cardVideo;
    std::weak_ptr<SimSplash> cardSplash;
    std::weak_ptr<SimBanner> shownBanner;
    int rewards = 0;

    bool stepPosted = false;
    double lastTime = 0;

    Impl(eng::Engine& e, Mode m, Timing t) : engine(e), mode(m), timing(t) {}

    // Asks for a step at the start of the next frame; steps go on while
    // anything is pending or on screen.
    void wake() {
        if (stepPosted) return;
        stepPosted = true;
        // Weak, so a queued step does nothing once the service has gone; the lock keeps Impl alive
        // through the step even if a listener deletes the service.
        engine.post([w = weak_from_this()] {
            if (auto s = w.lock()) s->step();
        });
    }
    // Time while idle does not count: the next step measures from now.
    void beginWork() {
        // Call before adding the work, as busy() would be true afterwards. If the last step ran at
        // 10 s and a load starts at 60 s, a stale lastTime would give the first step 50 s and
        // could end the load at once.
        if (!busy()) lastTime = engine.time().unscaledTime;
    }
    void later(std::function<void()> fn) {
        beginWork();
        events.push_back(std::move(fn));
        wake();
    }
    bool cardShown() const { return !cardVideo.expired() || !cardSplash.expired(); }
    // While the mode is Off a requested init does not count, so it keeps no steps going and its
    // countdown rests until setMode.
    bool busy() const {
        return (initRequested && !isInitialised && mode != Mode::Off) || !activities.empty() || !events.empty();
    }
    void start(const void* ad, std::shared_ptr<void> hold, std::function<bool(double)> step) {
        beginWork();
        activities.push_back({ad, std::move(hold), std::move(step)});
        wake();
    }

    void step();
};

namespace {

// What the three kinds share: the request, the life and its listeners.
template <class Self, class Base, class Load, class Interaction>
class SimAd : public Base, public std::enable_shared_from_this<Self> {
public:
    SimAd(std::weak_ptr<SimulatedAds::Impl> s, AdRequest r, const std::string& type)
        : service(std::move(s)), request_(std::move(r)), type_(type) {}

    std::weak_ptr<SimulatedAds::Impl> service;
    Phase phase = Phase::Idle;
    bool isDisposed = false;
    std::shared_ptr<Load> loadListener;
    std::shared_ptr<Interaction> listener;

    const std::string& type() const override { return type_; }
    const AdRequest& request() const override { return request_; }
    bool disposed() const override { return isDisposed; }

    void dispose() override {
        if (isDisposed) return;
        isDisposed = true;
        // Its load or showing ends at the next step, without events.
        if (auto s = service.lock()) s->wake();
    }

    void load(std::shared_ptr<Load> l) override {
        auto s = service.lock();
        if (!s || isDisposed) return;
        // Stored before the phase test, so a second load while one is running sends the outcome to
        // the new listener; once that has been delivered, a further call reports nothing.
        loadListener = std::move(l);
        if (phase != Phase::Idle) return;  // loading or loaded already
        if (!s->isInitialised) return loadError(*s, SimulatedAds::kNotInitialised, "the network is not initialised");
        if (request_.spaceId <= 0) return loadError(*s, SimulatedAds::kBadSpace, "no such ad space");
        phase = Phase::Loading;
        // With a load time of 1.0 and frames of 0.4, left goes 0.6, 0.2, -0.2 and the third step
        // finishes.
        double left = s->timing.load;
        s->start(this, self(), [this, left](double dt) mutable {
            if (isDisposed) return false;
            left -= dt;
            if (left > 0) return true;
            phase = Phase::Loaded;
            loaded();
            return false;
        });
    }

protected:
    std::shared_ptr<Self> self() { return this->shared_from_this(); }
    // Calls fn with this advert at the next step, unless it is disposed by then.
    template <class F>
    void send(F fn) {
        auto s = service.lock();
        if (!s) return;
        // The event owns the advert until it is delivered and tests disposal only then, so a
        // dispose() in an earlier listener still silences events already queued.
        s->later([me = self(), fn] {
            if (!me->isDisposed) fn(*me);
        });
    }
    void loadError(SimulatedAds::Impl&, int code, std::string msg) {
        send([code, msg](Self& a) {
            if (a.loadListener) a.loadListener->onError(code, msg);
        });
    }
    virtual void loaded() = 0;

private:
    AdRequest request_;
    std::string type_;
};

class SimVideo final : public SimAd<SimVideo, RewardVideoAd, RewardVideoLoadListener, RewardVideoInteractionListener> {
public:
    using SimAd::SimAd;

    void show(std::shared_ptr<RewardVideoInteractionListener> l) override {
        auto s = service.lock();
        if (!s || isDisposed) return;
        // Stored first because a refusal is reported to it as well; a show during a running
        // showing thereby redirects the remaining events to the new listener.
        listener = std::move(l);
        // One full-screen card at a time, and only a loaded video plays.
        if (phase != Phase::Loaded || s->cardShown()) return on(&RewardVideoInteractionListener::onVideoError);
        phase = Phase::Showing;
        // Taken at once, not at the first step, so a second show in the same frame finds the card
        // in use.
        s->cardVideo = self();
        // finished_ stays true after a completed showing, so without this reset a repeat would be
        // over at once in Auto mode.
        shownFor_ = 0;
        finished_ = false;
        ending_.reset();
        // Queued before the activity starts, so onShown comes first even when the very first step
        // ends the showing.
        on(&RewardVideoInteractionListener::onShown);
        s->start(this, self(), [this](double dt) { return showing(dt); });
    }

    bool decided() const { return ending_.has_value(); }
    void decide(SimulatedAds::Ending how) { ending_ = how; }

private:
    void loaded() override {
        send([](SimVideo& v) {
            if (v.loadListener) v.loadListener->onLoaded(v);
        });
        send([](SimVideo& v) {
            if (v.loadListener) v.loadListener->onCached(v);
        });
    }
    void on(void (RewardVideoInteractionListener::*event)(RewardVideoAd&)) {
        send([event](SimVideo& v) {
            if (v.listener) (v.listener.get()->*event)(v);
        });
    }

    bool showing(double dt) {
        auto s = service.lock();
        if (!s) return false;
        if (isDisposed) {
            s->cardVideo.reset();
            phase = Phase::Loaded;
            return false;
        }
        shownFor_ += dt;
        if (!finished_ && shownFor_ >= s->timing.video) {
            finished_ = true;
            on(&RewardVideoInteractionListener::onVideoComplete);
        }
        // In Auto mode the end falls in the same step as the finished countdown; otherwise the
        // card stays, closable, until endVideo() decides.
        if (finished_ && !ending_ && s->mode == SimulatedAds::Mode::Auto) ending_ = SimulatedAds::Ending::Reward;
        if (!ending_) {
            s->screen.card = SimulatedAds::Screen::Card::Video;
            // Held at zero, since an undecided card outlives its countdown: 7 s into a 5 s video
            // would give -2.
            s->screen.secondsLeft = std::max(0.0, s->timing.video - shownFor_);
            s->screen.closable = finished_;
            return true;
        }
        // The end: its events, then the card goes; the video may be shown again.
        switch (*ending_) {
            case SimulatedAds::Ending::Reward:
                // A reward decided before the countdown ends still reports the video complete;
                // after it, the event has gone out already.
                if (!finished_) on(&RewardVideoInteractionListener::onVideoComplete);
                ++s->rewards;
                send([](SimVideo& v) {
                    if (v.listener)
                        v.listener->onRewardVerify(v, true, v.request().rewardCount, v.request().rewardName, 0,
                                                   std::string("ok"));
                });
                break;
            case SimulatedAds::Ending::Skip: on(&RewardVideoInteractionListener::onSkipped); break;
            case SimulatedAds::Ending::Error: on(&RewardVideoInteractionListener::onVideoError); break;
            case SimulatedAds::Ending::Close: break;
        }
        // Last for each ending. Activities run before events are delivered, so by then the video
        // is Loaded and the card free, and a listener may call show again from onClosed.
        on(&RewardVideoInteractionListener::onClosed);
        phase = Phase::Loaded;
        ending_.reset();
        s->cardVideo.reset();
        return false;
    }

    double shownFor_ = 0;
    bool finished_ = false;  // the countdown is over
    std::optional<SimulatedAds::Ending> ending_;
};

class SimSplash final : public SimAd<SimSplash, SplashAd, SplashLoadListener, SplashInteractionListener> {
public:
    using SimAd::SimAd;

    void show(std::shared_ptr<SplashInteractionListener> l) override {
        auto s = service.lock();
        if (!s || isDisposed) return;
        listener = std::move(l);
        if (phase != Phase::Loaded || s->cardShown()) return;  // a splash has no error event
        phase = Phase::Showing;
        s->cardSplash = self();
        shownFor_ = 0;
        // A skip from the last showing would otherwise end this one in its first step.
        skipped_ = false;
        s->start(this, self(), [this](double dt) { return showing(dt); });
    }
    void skip() { skipped_ = true; }

private:
    void loaded() override {
        send([](SimSplash& v) {
            if (v.loadListener) v.loadListener->onLoaded(v);
        });
    }
    bool showing(double dt) {
        auto s = service.lock();
        if (!s) return false;
        shownFor_ += dt;
        const bool over = shownFor_ >= s->timing.splash;
        if (!isDisposed && !skipped_ && !over) {
            s->screen.card = SimulatedAds::Screen::Card::Splash;
            s->screen.secondsLeft = s->timing.splash - shownFor_;
            return true;
        }
        if (isDisposed) {
            phase = Phase::Loaded;
            s->cardSplash.reset();
            return false;
        }
        if (skipped_)
            send([](SimSplash& v) {
                if (v.listener) v.listener->onSkipped(v);
            });
        else
            send([](SimSplash& v) {
                if (v.listener) v.listener->onTimeOver(v);
            });
        phase = Phase::Loaded;
        s->cardSplash.reset();
        return false;
    }
    double shownFor_ = 0;
    bool skipped_ = false;
};

class SimBanner final : public SimAd<SimBanner, BannerAd, BannerLoadListener, BannerInteractionListener> {
public:
    using SimAd::SimAd;

    void setBaseline(int b) override { baseline_ = b; }
    void setOffset(int o) override { offset_ = o; }
    void show(std::shared_ptr<BannerInteractionListener> l) override {
        auto s = service.lock();
        if (!s || isDisposed) return;
        listener = std::move(l);
        // Unlike the full-screen kinds, a banner may come up while a card is shown.
        if (phase != Phase::Loaded) return;
        phase = Phase::Showing;
        closed_ = false;
        s->shownBanner = self();
        s->start(this, self(), [this](double) { return showing(); });
    }
    void click(void (BannerInteractionListener::*event)(BannerAd&)) {
        if (phase != Phase::Showing) return;
        if (event == &BannerInteractionListener::onClosed) closed_ = true;
        send([event](SimBanner& v) {
            if (v.listener) (v.listener.get()->*event)(v);
        });
    }

private:
    void loaded() override {
        send([](SimBanner& v) {
            if (v.loadListener) v.loadListener->onLoaded(v);
        });
    }
    bool showing() {
        auto s = service.lock();
        if (!s) return false;
        if (isDisposed || closed_) {
            phase = Phase::Loaded;
            // A banner shown later may have taken this place; clearing it without the test would
            // leave that one without clicks.
            if (s->shownBanner.lock().get() == this) s->shownBanner.reset();
            return false;
        }
        // Copied at each step, so a baseline or offset set during the showing moves the strip.
        s->screen.banner = true;
        s->screen.bannerBaseline = baseline_;
        s->screen.bannerOffset = offset_;
        return true;
    }
    int baseline_ = 0, offset_ = 0;
    bool closed_ = false;
};

}  // namespace

// ---------------------------------------------------------------- the step

void SimulatedAds::Impl::step() {
    // Cleared first, or the wake() calls made during this step would return early and no further
    // step would come.
    stepPosted = false;
    const double now = engine.time().unscaledTime;
    const double dt = std::max(0.0, now - lastTime);
    lastTime = now;

    if (initRequested && !isInitialised && mode != Mode::Off) {
        initLeft -= dt;
        if (initLeft <= 0) isInitialised = true;
    }

    // Built anew at each step by the activities still showing, so one that ends vanishes without
    // clearing anything itself.
    screen = Screen{};
    // Activities start again only from events, delivered below.
    std::vector<Activity> running;
    running.swap(activities);
    for (Activity& a : running)
        if (a.step(dt)) activities.push_back(std::move(a));

    // Events in the order they were raised; what they raise waits a step.
    std::vector<std::function<void()>> due;
    // Taken out first, since a push_back by a listener could move the vector under the loop.
    due.swap(events);
    for (auto& fn : due) fn();

    // Called after the events, but with the screen built before them: an advert shown by a
    // listener appears one step later. The step that ends a showing passes a screen without it, so
    // the presenter can take it down.
    if (presenter) presenter(screen);
    if (busy()) wake();
}

// ---------------------------------------------------------------- service

SimulatedAds::SimulatedAds(eng::Engine& engine, Mode mode) : SimulatedAds(engine, mode, Timing{}) {}

SimulatedAds::SimulatedAds(eng::Engine& engine, Mode mode, Timing timing)
    : AdService(engine), impl_(std::make_shared<Impl>(engine, mode, timing)) {}

SimulatedAds::~SimulatedAds() = default;

void SimulatedAds::setMode(Mode m) {
    // Done while the old mode still holds: on leaving Off with just an init pending, busy() is
    // false, so the time spent in Off is not taken from the countdown.
    impl_->beginWork();
    impl_->mode = m;
    impl_->wake();
}
SimulatedAds::Mode SimulatedAds::mode() const { return impl_->mode; }

const char* SimulatedAds::modeName(Mode m) {
    switch (m) {
        case Mode::Auto: return "auto";
        case Mode::Manual: return "manual";
        case Mode::Off: return "off";
    }
    return "?";
}
bool SimulatedAds::modeFromName(std::string_view name, Mode& out) {
    for (Mode m : {Mode::Auto, Mode::Manual, Mode::Off})
        if (name == modeName(m)) {
            out = m;
            return true;
        }
    return false;
}
bool SimulatedAds::endingFromName(std::string_view name, Ending& out) {
    const std::pair<const char*, Ending> names[] = {
        {"reward", Ending::Reward}, {"close", Ending::Close}, {"skip", Ending::Skip}, {"error", Ending::Error}};
    for (auto& [n, e] : names)
        if (name == n) {
            out = e;
            return true;
        }
    return false;
}

void SimulatedAds::setPresenter(Presenter p) {
    impl_->presenter = std::move(p);
    impl_->wake();
}
const SimulatedAds::Screen& SimulatedAds::screen() const { return impl_->screen; }
int SimulatedAds::rewardsVerified() const { return impl_->rewards; }

// False as soon as an ending is decided or the video is disposed, though the card goes at the next
// step.
bool SimulatedAds::videoShowing() const {
    auto v = impl_->cardVideo.lock();
    return v && !v->disposed() && !v->decided();
}

bool SimulatedAds::endVideo(Ending how) {
    // The first decision stands: a second call before the next step returns false. Ending::Close
    // before the countdown is over gives onClosed alone, with no reward.
    if (!videoShowing()) return false;
    impl_->cardVideo.lock()->decide(how);
    impl_->wake();
    return true;
}

void SimulatedAds::skipSplash() {
    if (auto s = impl_->cardSplash.lock()) s->skip();
}
void SimulatedAds::clickBanner() {
    if (auto b = impl_->shownBanner.lock()) b->click(&BannerInteractionListener::onClicked);
}
void SimulatedAds::clickBannerDownload() {
    if (auto b = impl_->shownBanner.lock()) b->click(&BannerInteractionListener::onDownloadClicked);
}
void SimulatedAds::closeBanner() {
    if (auto b = impl_->shownBanner.lock()) b->click(&BannerInteractionListener::onClosed);
}

void SimulatedAds::init(const Config& config, std::shared_ptr<const PrivacyController> privacy) {
    Impl& s = *impl_;
    if (s.initRequested) return;  // once
    std::string why;
    if (!validate(config.media, why)) {
        // Refused: stays uninitialised. The message names the field only.
        engine_.log().error("advertising: refused the configuration: " + why);
        // initRequested is still false, so a later call with valid settings is accepted.
        return;
    }
    s.beginWork();
    s.initRequested = true;
    s.initLeft = s.timing.init;
    s.privacy = std::move(privacy);
    s.wake();
}

bool SimulatedAds::initialised() const { return impl_->isInitialised; }

// A desktop has no permissions to ask for.
void SimulatedAds::requestPermissions() {}

std::shared_ptr<RewardVideoAd> SimulatedAds::createRewardVideo(const AdRequest& request) {
    return std::make_shared<SimVideo>(impl_, request, kRewardVideoType);
}
std::shared_ptr<BannerAd> SimulatedAds::createBanner(const AdRequest& request) {
    return std::make_shared<SimBanner>(impl_, request, kBannerType);
}
std::shared_ptr<SplashAd> SimulatedAds::createSplash(const AdRequest& request) {
    return std::make_shared<SimSplash>(impl_, request, kSplashType);
}

void SimulatedAds::uploadUserActions(std::vector<UserAction> actions, std::shared_ptr<UploadListener> listener) {
    if (!listener) return;
    // Fixed at the call, so an init that completes before the delivery does not turn a failure
    // into a success.
    const bool ok = impl_->isInitialised;
    impl_->later([listener, ok] {
        if (ok)
            listener->onSuccess();
        else
            listener->onFailure(kNotInitialised, std::string("the network is not initialised"));
    });
}

std::shared_ptr<const PrivacyController> SimulatedAds::privacy() const { return impl_->privacy; }

}  // namespace ads
