// Our own advertising network, for desktops where no real one exists. It
// initialises and loads within a fraction of a second, plays each rewarded
// video as a card with a countdown, and ends each showing with the reward
// verified and then closed. Time is the unscaled time of the frames run:
// real time in the window, frames in scripts. A showing pays at most once.
//
// It draws nothing itself: a presenter is told what is on screen after
// every step (app/AdvertCard.h draws it as UI over the game) and reports the
// player's presses back through the methods below.
//
// Modes: Auto ends every showing by itself with its reward once the
// countdown is over (scripts, headless runs); Manual waits for endVideo()
// (the driver's `ad`, the card's buttons: the window); Off never finishes
// initialising.
//
// Depends on: Ads.h, Engine (post, time, log). Offers: SimulatedAds.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/ads/Ads.h"

namespace ads {

class SimulatedAds final : public AdService {
public:
    enum class Mode { Auto, Manual, Off };
    enum class Ending { Reward, Close, Skip, Error };

    // Seconds each step takes.
    struct Timing {
        double init = 0.1;
        double load = 0.2;
        double video = 5;   // the countdown of a rewarded video
        double splash = 3;  // how long a splash card stays
    };

    // What the network shows now.
    struct Screen {
        enum class Card { None, Video, Splash };
        Card card = Card::None;
        double secondsLeft = 0;  // of the countdown
        bool closable = false;   // the countdown is over: the close button is offered
        bool banner = false;
        int bannerBaseline = 0, bannerOffset = 0;
    };
    using Presenter = std::function<void(const Screen&)>;

    // Error codes of the events it sends.
    static constexpr int kNotInitialised = 40001;
    static constexpr int kNotLoaded = 40002;
    static constexpr int kBadSpace = 40003;
    static constexpr int kBadConfig = 40004;

    explicit SimulatedAds(eng::Engine& engine, Mode mode = Mode::Auto);
    SimulatedAds(eng::Engine& engine, Mode mode, Timing timing);
    ~SimulatedAds() override;

    void setMode(Mode m);
    Mode mode() const;
    static const char* modeName(Mode m);
    static bool modeFromName(std::string_view name, Mode& out);
    static bool endingFromName(std::string_view name, Ending& out);

    void setPresenter(Presenter p);
    const Screen& screen() const;

    // True while a rewarded video is on screen and nothing has decided its end.
    bool videoShowing() const;
    // Decides how the showing video ends; its events follow at the start of
    // the next frame. False when no video is showing (or its end is decided).
    bool endVideo(Ending how);
    // The player's presses on the splash card and the banner strip.
    void skipSplash();
    void clickBanner();
    void clickBannerDownload();
    void closeBanner();

    // Rewards verified so far (every showing counts once at most).
    int rewardsVerified() const;

    // AdService
    void init(const Config& config, std::shared_ptr<const PrivacyController> privacy) override;
    bool initialised() const override;
    void requestPermissions() override;
    std::shared_ptr<RewardVideoAd> createRewardVideo(const AdRequest& request) override;
    std::shared_ptr<BannerAd> createBanner(const AdRequest& request) override;
    std::shared_ptr<SplashAd> createSplash(const AdRequest& request) override;
    void uploadUserActions(std::vector<UserAction> actions, std::shared_ptr<UploadListener> listener) override;
    std::shared_ptr<const PrivacyController> privacy() const override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace ads
