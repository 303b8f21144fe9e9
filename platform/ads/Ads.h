// The advertising service: what the game asks of an advertising network.
// It is initialised once with the publisher's settings and a privacy
// controller, builds rewarded-video, banner and splash adverts for ad space
// requests, loads and shows them, and uploads user actions. Every listener
// event reaches the game on the game thread, at the start of a frame,
// through Engine::post: listeners may change game state, write the store
// and load scenes.
//
// Depends on: Engine (post). Offers: the interface, its installed instance
// and the publisher settings the game builds its configuration from.
// SimulatedAds.h has our own network; AdSettings.h reads the settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace ads {

// What the publisher's account gives a build. The key is a secret: nothing
// in the engine logs, shows or saves it.
struct MediaSettings {
    int32_t mediaId = 0;    // 7 digits
    std::string mediaName;  // the game's title
    std::string mediaKey;   // 64 letters and digits
    std::string channel;    // short, lowercase letters and digits
    std::string clientId;   // 18 lowercase letters and digits
};

// What initialisation is given.
struct Config {
    MediaSettings media;
    bool debugLog = false;
    std::string mediaVersion;
};

struct Location {
    double latitude = 0, longitude = 0;
};

// The answers to the network's privacy questions.
class PrivacyController {
public:
    virtual ~PrivacyController() = default;
    virtual bool canUseLocation() const = 0;
    virtual std::optional<Location> location() const = 0;
    virtual bool canUsePhoneState() const = 0;
    virtual std::string devImei() const = 0;
    virtual bool canUseWifiState() const = 0;
    virtual bool canWriteExternalStorage() const = 0;
    virtual std::optional<std::string> devOaid() const = 0;
    virtual bool canReadInstalledPackages() const = 0;
    virtual bool canUseAndroidId() const = 0;
    virtual std::optional<std::string> customUser() const = 0;
};

// Yes-or-no answers, given once; no location, device identifiers or custom
// user are ever handed over.
struct PrivacyAnswers {
    bool location = false;
    bool phoneState = false;
    bool wifiState = false;
    bool writeExternalStorage = false;
    bool readInstalledPackages = false;
    bool androidId = false;
};
class FixedPrivacy final : public PrivacyController {
public:
    explicit FixedPrivacy(PrivacyAnswers a) : answers_(a) {}
    bool canUseLocation() const override { return answers_.location; }
    std::optional<Location> location() const override { return std::nullopt; }
    bool canUsePhoneState() const override { return answers_.phoneState; }
    std::string devImei() const override { return ""; }
    bool canUseWifiState() const override { return answers_.wifiState; }
    bool canWriteExternalStorage() const override { return answers_.writeExternalStorage; }
    std::optional<std::string> devOaid() const override { return std::nullopt; }
    bool canReadInstalledPackages() const override { return answers_.readInstalledPackages; }
    bool canUseAndroidId() const override { return answers_.androidId; }
    std::optional<std::string> customUser() const override { return std::nullopt; }

private:
    PrivacyAnswers answers_;
};

// One ad space request.
struct AdRequest {
    int32_t spaceId = 0;
    std::string extra;
    std::string userId;
    std::string rewardName;  // rewarded videos only
    int32_t rewardCount = 0;
};

// A message the network may leave out ("NULL" when a panel prints it).
using Message = std::optional<std::string>;

class RewardVideoAd;
class BannerAd;
class SplashAd;

class RewardVideoLoadListener {
public:
    virtual ~RewardVideoLoadListener() = default;
    virtual void onError(int code, const Message& message) = 0;
    virtual void onCached(RewardVideoAd& ad) = 0;
    virtual void onLoaded(RewardVideoAd& ad) = 0;
};

class RewardVideoInteractionListener {
public:
    virtual ~RewardVideoInteractionListener() = default;
    virtual void onShown(RewardVideoAd& ad) = 0;
    virtual void onClosed(RewardVideoAd& ad) = 0;
    virtual void onVideoComplete(RewardVideoAd& ad) = 0;
    virtual void onVideoError(RewardVideoAd& ad) = 0;
    virtual void onSkipped(RewardVideoAd& ad) = 0;
    virtual void onRewardVerify(RewardVideoAd& ad, bool verified, int amount, const std::string& name, int code,
                                const Message& message) = 0;
};

class BannerLoadListener {
public:
    virtual ~BannerLoadListener() = default;
    virtual void onError(int code, const Message& message) = 0;
    virtual void onLoaded(BannerAd& ad) = 0;
};

class BannerInteractionListener {
public:
    virtual ~BannerInteractionListener() = default;
    virtual void onClosed(BannerAd& ad) = 0;
    virtual void onClicked(BannerAd& ad) = 0;
    virtual void onDownloadClicked(BannerAd& ad) = 0;
};

class SplashLoadListener {
public:
    virtual ~SplashLoadListener() = default;
    virtual void onError(int code, const Message& message) = 0;
    virtual void onLoaded(SplashAd& ad) = 0;
};

class SplashInteractionListener {
public:
    virtual ~SplashInteractionListener() = default;
    virtual void onSkipped(SplashAd& ad) = 0;
    virtual void onTimeOver(SplashAd& ad) = 0;
};

// An advert object. It lives as long as someone holds it; dispose() ends
// it at once (a showing goes without further events) and no event of it
// comes afterwards. Game thread only, like everything here.
class Ad {
public:
    virtual ~Ad() = default;
    // The kind as the network names it ("RewardVideo", "Banner", "Splash").
    virtual const std::string& type() const = 0;
    virtual const AdRequest& request() const = 0;
    virtual void dispose() = 0;
    virtual bool disposed() const = 0;
};

class RewardVideoAd : public Ad {
public:
    // Starts loading; the listener replaces an earlier one.
    virtual void load(std::shared_ptr<RewardVideoLoadListener> listener) = 0;
    // Shows the loaded video over the game; a loaded video may be shown again
    // after its showing ends.
    virtual void show(std::shared_ptr<RewardVideoInteractionListener> listener) = 0;
};

class BannerAd : public Ad {
public:
    virtual void load(std::shared_ptr<BannerLoadListener> listener) = 0;
    // 0: the strip sits on the bottom edge, 1: on the top edge; the offset
    // moves it inwards by that many reference units.
    virtual void setBaseline(int baseline) = 0;
    virtual void setOffset(int offset) = 0;
    virtual void show(std::shared_ptr<BannerInteractionListener> listener) = 0;
};

class SplashAd : public Ad {
public:
    virtual void load(std::shared_ptr<SplashLoadListener> listener) = 0;
    virtual void show(std::shared_ptr<SplashInteractionListener> listener) = 0;
};

struct UserAction {
    int32_t type = 0;
    int64_t timeMs = 0;  // milliseconds since 1970-01-01 00:00 UTC
    int64_t amount = 0;
    int32_t winStatus = 0;
};

class UploadListener {
public:
    virtual ~UploadListener() = default;
    virtual void onSuccess() = 0;
    virtual void onFailure(int code, const Message& message) = 0;
};

// An advertising network. One is installed at a time: the latest made, until
// it goes. It must go before its engine; what it still has to say then is
// never delivered.
class AdService {
public:
    explicit AdService(eng::Engine& engine);
    virtual ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // The installed service, or nullptr (then no advert ever plays).
    static AdService* current();

    // Only the first call counts; there is no completion callback: the flag
    // below turns true once the network is ready.
    virtual void init(const Config& config, std::shared_ptr<const PrivacyController> privacy) = 0;
    virtual bool initialised() const = 0;
    virtual void requestPermissions() = 0;

    virtual std::shared_ptr<RewardVideoAd> createRewardVideo(const AdRequest& request) = 0;
    virtual std::shared_ptr<BannerAd> createBanner(const AdRequest& request) = 0;
    virtual std::shared_ptr<SplashAd> createSplash(const AdRequest& request) = 0;

    virtual void uploadUserActions(std::vector<UserAction> actions, std::shared_ptr<UploadListener> listener) = 0;

    // The privacy answers the first init was given (nullptr before it).
    virtual std::shared_ptr<const PrivacyController> privacy() const = 0;

    // The publisher's settings of this run, when it has any; the game builds
    // its configuration from them.
    std::optional<MediaSettings> settings;

protected:
    eng::Engine& engine_;

private:
    AdService* previous_ = nullptr;
};

}  // namespace ads
