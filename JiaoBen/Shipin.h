// The advertising test panel of the scene "Shipin": a developer's buttons
// for trying the advertising network by hand (initialise, permissions, user
// action uploads, and loading and showing rewarded-video, banner and splash
// adverts in portrait or landscape). Every step and every event of the
// network is written, with the time, into `infoText` and the engine's log.
// It grants nothing and saves nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

class Shipin : public eng::Component {
public:
    static constexpr int32_t PORTRAIT_BANNER_ID = 1000059;
    static constexpr int32_t LANDSCAPE_BANNER_ID = 1000053;
    static constexpr int32_t PORTRAIT_REWARD_ID = 1000058;
    static constexpr int32_t LANDSCAPE_REWARD_ID = 1000052;
    static constexpr int32_t PORTRAIT_SPLASH_ID = 1000057;
    static constexpr int32_t LANDSCAPE_SPLASH_ID = 1000051;
    // The scene that holds the panel.
    static constexpr const char* kScene = "Shipin";
    static constexpr const char* kPrefix = "[Qelvar:Brimlo] ";
    static constexpr const char* kAdPrefix = "[Qelvar::AD] ";

    eng::Ref<eng::Button> initButton, requestPermissionButton, uploadUserActionButton, loadRewardVideoVerticalButton,
        loadRewardVideoHorizontalButton, playRewardVideoButton, loadBannerVerticalButton, loadBannerHorizontalButton;
    eng::Ref<eng::InputField> bannerBaselineInput, bannerOffsetInput;
    eng::Ref<eng::Button> playBannerButton, loadSplashVerticalButton, loadSplashHorizontalButton, playSplashButton;
    eng::Ref<eng::Label> infoText;
    // The current advert of each kind; none until a load starts.
    std::shared_ptr<ads::RewardVideoAd> rewardVideoAd;
    std::shared_ptr<ads::BannerAd> bannerAd;
    std::shared_ptr<ads::SplashAd> splashAd;
    // The thread the panel was made on: the callbacks report whether they run there.
    static std::thread::id mainThreadId;

    void Init();
    void RequestPermission();
    void LoadRewardVideoAd(bool horizontal);
    void PlayRewardVideoAd();
    void LoadBannerAd(bool isHorizontal);
    void PlayBannerAd();
    void LoadSplashAd(bool isHorizontal);
    void PlaySplashAd();
    void OnClickUserActionButton();
    // "[Qelvar:Brimlo] " + content + " | Time: " + the local short date and time, on the label and in the log.
    void ShowText(const std::string& content);

    // Its listeners; each holds the panel in `example`.
    class RewardVideoAdLoadListener;
    class RewardVideoAdInteractionListener;
    class BannerAdLoadListener;
    class BannerAdInteractionListener;
    class SplashAdLoadListener;
    class SplashAdInteractionListener;
    class UserActionUploadListener;

    void onCreate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    eng::Routine loadRoutine(int kind, bool horizontal);
    bool ready(ads::AdService*& service);
};
