// Rewarded videos: the advertising service's initialisation, the one video
// the scene keeps loaded, the seven advert buttons (a setter choosing the
// reward kind, then the play handler) and the reward each kind pays once the
// service reports the video watched.
#include <memory>
#include <utility>

#include "JiaoBen/ZidanButton.h"
#include "JiaoBen/YinXiao.h"

namespace {

// The seven kinds, in the order the reward tests them, with the handler
// each one pays by.
constexpr std::pair<int32_t, void (ZidanButton::*)()> kVideoRewards[] = {
    {1, &ZidanButton::Zhichizuozhe},          // supporter reward
    {2, &ZidanButton::shuangbeishijian},      // multiplier time
    {3, &ZidanButton::Lixianbut5},            // five-fold offline earnings
    {4, &ZidanButton::Fuhuobut},              // revive
    {5, &ZidanButton::Chongzhijinengfangfa},  // skill reset
    {6, &ZidanButton::Zhenshang1000bt},       // reincarnation, 1000 kind
    {7, &ZidanButton::Zhenshang2000bt},       // reincarnation, 2000 kind
};

constexpr const char* kNoVideoHint = "暂时没有视频，稍后再试！";

bool serviceReady() {
    ads::AdService* s = ads::AdService::current();
    return s && s->initialised();
}

}  // namespace

// ---------------------------------------------------------------- what the service is handed

// The game's privacy answers: it asks for nearly nothing.
constexpr ads::PrivacyAnswers kPrivacy{.wifiState = true};

// Load results change nothing: a failed load keeps its handle.
class ZidanButton::RewardVideoAdLoadListener final : public ads::RewardVideoLoadListener {
public:
    explicit RewardVideoAdLoadListener(ZidanButton* m) : example(m) {}
    eng::Ref<ZidanButton> example;
    void onError(int, const ads::Message&) override {}
    void onCached(ads::RewardVideoAd&) override {}
    void onLoaded(ads::RewardVideoAd&) override {}
};

// Only the verified reward counts; of the other showing events only a video
// that could not start at all is told (the press changed nothing).
class ZidanButton::RewardVideoInteractionListener final : public ads::RewardVideoInteractionListener {
public:
    explicit RewardVideoInteractionListener(ZidanButton* m) : example(m) {}
    eng::Ref<ZidanButton> example;
    bool shown = false;
    void onShown(ads::RewardVideoAd&) override { shown = true; }
    void onClosed(ads::RewardVideoAd&) override {}
    void onVideoComplete(ads::RewardVideoAd&) override {}
    void onVideoError(ads::RewardVideoAd&) override {
        if (ZidanButton* m = example.get(); m && !shown) m->tishi(kNoVideoHint);
    }
    void onSkipped(ads::RewardVideoAd&) override {}
    void onRewardVerify(ads::RewardVideoAd&, bool, int, const std::string&, int, const ads::Message&) override {
        // A scene reloaded since the showing began has a new manager, and this one pays nothing.
        if (ZidanButton* m = example.get()) m->payVideoReward();
    }
};

// ---------------------------------------------------------------- start-up and loading

void ZidanButton::bindAdvertButtons() {
    if (eng::Button* b = loadRewardVideoVerticalButton.get()) b->removeAllListeners();
    eng::Ref<ZidanButton> me(this);
    for (eng::Ref<eng::Button>* button : {&loadRewardVideoVerticalButton, &shuangbeiziyuanbut, &wubei, &fuhuo1bt,
                                          &chongzhijinengbt, &chongzhi1000bt, &chongzhi2000bt})
        if (eng::Button* b = button->get())
            b->addListener([me] {
                if (ZidanButton* m = me.get()) m->PlayRewardVideoAd();
            });
}

void ZidanButton::Init() {
    ads::AdService* s = ads::AdService::current();
    // Without the publisher's settings the service stays uninitialised and
    // the game plays on without videos.
    if (!s || !s->settings) return;
    ads::Config c;
    c.media = *s->settings;
    c.debugLog = true;
    c.mediaVersion = "1";
    s->init(c, std::make_shared<ads::FixedPrivacy>(kPrivacy));
}

void ZidanButton::LoadRewardVideoAd(bool horizontal) { startRoutine(loadRewardVideoTask(horizontal)); }

eng::Routine ZidanButton::loadRewardVideoTask(bool horizontal) {
    if (!serviceReady()) {
        Init();
        // A service that has no settings can never become ready: waiting
        // would only pile up a task at every request.
        ads::AdService* s = ads::AdService::current();
        if (!s || !s->settings) co_return;
        co_await eng::until(serviceReady);
    }
    ads::AdService* s = ads::AdService::current();
    if (!s) co_return;
    if (rewardVideoAd) rewardVideoAd->dispose();
    rewardVideoAd.reset();
    ads::AdRequest r;
    r.spaceId = horizontal ? LANDSCAPE_REWARD_ID : PORTRAIT_REWARD_ID;
    r.extra = "{}";
    r.rewardName = "QelvarRewardName";
    r.rewardCount = 9;
    r.userId = "123";
    rewardVideoAd = s->createRewardVideo(r);
    rewardVideoAd->load(std::make_shared<RewardVideoAdLoadListener>(this));
}

// ---------------------------------------------------------------- showing and paying

void ZidanButton::PlayRewardVideoAd() {
    shangdianfanhuiBut();
    if (!serviceReady()) {
        tishi(kNoVideoHint);
        return;
    }
    if (!rewardVideoAd) {
        toast("未加载好视频,无法播放!");
        return;
    }
    rewardVideoAd->show(std::make_shared<RewardVideoInteractionListener>(this));
}

void ZidanButton::payVideoReward() {
    yinxiao::bofang(yinxiao::Jinbi);
    // Every row is tested, as no reward handler changes the kind.
    for (const auto& [kind, handler] : kVideoRewards)
        if (shipinPanduan == kind) (this->*handler)();
}

void ZidanButton::Shipinpanduan1() { shipinPanduan = 1; }
void ZidanButton::Shipinpanduan2() { shipinPanduan = 2; }
void ZidanButton::Wubeijiangli() { shipinPanduan = 3; }
void ZidanButton::Fuhuojiangli() { shipinPanduan = 4; }
void ZidanButton::ChongzhiJineng() { shipinPanduan = 5; }
void ZidanButton::Chongzhi1000() { shipinPanduan = 6; }
void ZidanButton::Chongzhi2000() { shipinPanduan = 7; }

ZidanButton::Handlers ZidanButton::advertHandlers() {
    return {
        {"Init", &ZidanButton::Init},
        {"PlayRewardVideoAd", &ZidanButton::PlayRewardVideoAd},
        {"Shipinpanduan1", &ZidanButton::Shipinpanduan1},
        {"Shipinpanduan2", &ZidanButton::Shipinpanduan2},
        {"Wubeijiangli", &ZidanButton::Wubeijiangli},
        {"Fuhuojiangli", &ZidanButton::Fuhuojiangli},
        {"ChongzhiJineng", &ZidanButton::ChongzhiJineng},
        {"Chongzhi1000", &ZidanButton::Chongzhi1000},
        {"Chongzhi2000", &ZidanButton::Chongzhi2000},
    };
}
