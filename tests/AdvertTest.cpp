// Rewarded videos in the game scene and the advertising test panel, on our
// simulated network in manual mode: what each advert button pays once its
// video is watched, what a press does before the network is ready, and
// every message of the panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JiaoBen/Player.h"
#include "JiaoBen/Shipin.h"
#include "JiaoBen/XinXi.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/Engine.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"
#include "scene/GameScene.h"
#include "scene/ShipinScene.h"
#include "tests/ToastsOnScreen.h"
#include "tests/GameFixture.h"

namespace {

using ads::SimulatedAds;

// Runs the game on a simulated network in manual mode, where a shown video stays up until the test
// calls endVideo. The base fixture supplies the engine e and, after load(), the manager zb.
class AdvertTest : public game_test::GameFixture {
protected:
    SimulatedAds sim{e, SimulatedAds::Mode::Manual};
    eng::UiEvents ui{e};

    void SetUp() override {
        // Settings must be in place before a scene is loaded, because loading is what starts the
        // network. A test that wants no network clears them before it calls load().
        sim.settings = ads::developmentSettings();
        GameFixture::SetUp();
        // Only the panel tests load this scene, by name, and it has to be registered before they
        // can.
        scene::registerShipinScene(e);
    }
    void load() {
        // A fatal assertion returns only from the function it stands in. This wrapper stops the
        // sixty frames below from running on a scene that did not load.
        ASSERT_NO_FATAL_FAILURE(GameFixture::load());
        frames(60);  // the network is ready and the first video loaded
    }
    // A player's press on a button, shown or not (its panel is opened first).
    void press(const char* name) {
        eng::GameObject* b = e.findIncludingHidden(name);
        ASSERT_NE(b, nullptr) << name;
        // Every ancestor is switched on, since a button under a hidden parent is not on screen.
        // They stay on afterwards, so a test pressing a second button may have to hide the first
        // one's panel.
        for (eng::GameObject* p = b; p; p = p->parent()) p->setActive(true);
        // The click goes to whatever is on top at the button's place, so a covering object is
        // returned instead of the button. The check below then names it.
        eng::GameObject* taker = ui.clickAt(*b);
        ASSERT_EQ(taker, b) << name << " blocked by " << (taker ? taker->name() : "nothing");
    }
    // Presses, watches the video to the end and lets the reward arrive.
    void watch(const char* button, SimulatedAds::Ending how = SimulatedAds::Ending::Reward) {
        press(button);
        // The video is not up in the same instant as the press; without these frames the check
        // below would come too early.
        frames(2);
        ASSERT_TRUE(sim.videoShowing()) << button;
        ASSERT_TRUE(sim.endVideo(how));
        frames(3);
    }
    std::vector<std::string> toasts() {
        return toastsOnScreen(e);
    }
};

TEST_F(AdvertTest, StartUpLoadsOneVideoAndHandsTheGamesPrivacyAnswers) {
    load();
    ASSERT_TRUE(zb->rewardVideoAd);
    EXPECT_EQ(zb->rewardVideoAd->request().spaceId, ZidanButton::PORTRAIT_REWARD_ID);
    EXPECT_EQ(zb->rewardVideoAd->request().rewardName, "QelvarRewardName");
    EXPECT_EQ(zb->rewardVideoAd->request().rewardCount, 9);
    auto p = sim.privacy();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->canUseLocation());
    EXPECT_FALSE(p->location());
    EXPECT_FALSE(p->canUsePhoneState());
    EXPECT_EQ(p->devImei(), "");
    EXPECT_TRUE(p->canUseWifiState());
    EXPECT_FALSE(p->canWriteExternalStorage());
    EXPECT_FALSE(p->devOaid());
    EXPECT_FALSE(p->canReadInstalledPackages());
    EXPECT_FALSE(p->canUseAndroidId());
    EXPECT_FALSE(p->customUser());
    // The key is never written to the log.
    for (const auto& l : e.log().lines()) EXPECT_EQ(l.text.find(sim.settings->mediaKey), std::string::npos);
}

// Each case starts from an empty store and a fresh scene, so nothing paid by one button can
// satisfy the check of the next.
TEST_F(AdvertTest, EachButtonPaysItsKind) {
    // The lambdas capture nothing and so convert to plain function pointers, which is why manager
    // and engine come in as arguments. given prepares the state after the load, and paid judges
    // the manager that is current after the reward.
    struct Case {
        const char* button;
        void (*given)(ZidanButton&);
        bool (*paid)(ZidanButton&, eng::Engine&);
    };
    // Timers are compared with a margin because frames run after the payment: 600 seconds paid may
    // already read a little under 600, hence more than 599. The revive is read from the store, as
    // its reload replaces the manager: level 7 set before the video must be stored as 6. The
    // offline case first opens its window through lixiandiaoyong, so that finding it closed
    // afterwards means something.
    const Case cases[] = {
        {"loadRewardVideoVerticalButton", [](ZidanButton&) {},
         [](ZidanButton& z, eng::Engine&) { return z.guankancishu == 1; }},
        {"shuangbeiziyuanbut", [](ZidanButton&) {},
         [](ZidanButton& z, eng::Engine&) { return z.time4 > 599 && z.time7 > 9; }},
        {"wubei", [](ZidanButton& z) { z.lixiandiaoyong(); },
         [](ZidanButton& z, eng::Engine&) { return !z.lixianchuangkou->activeSelf() && !z.KaiShiBUT->activeSelf(); }},
        {"fuhuo1bt", [](ZidanButton& z) { z.direndengji = 7; },
         [](ZidanButton&, eng::Engine& en) { return eng::storeOf(en).getInt("direndengji", 0) == 6; }},
        {"chongzhijinengbt", [](ZidanButton& z) { z.jinenggongjidianshu = 3, z.yiyongJinengdian = 3; },
         [](ZidanButton& z, eng::Engine&) { return z.jinenggongjidianshu == 0 && z.yiyongJinengdian == 0; }},
        {"chongzhi1000bt", [](ZidanButton& z) { z.direndengji = 1000; },
         [](ZidanButton&, eng::Engine& en) { return eng::storeOf(en).getInt("zhenshangcishu1000", 0) == 1; }},
        {"chongzhi2000bt", [](ZidanButton& z) { z.direndengji = 2000; },
         [](ZidanButton&, eng::Engine& en) { return eng::storeOf(en).getInt("zhenshangcishu2000", 0) == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        eng::storeOf(e).deleteAll();
        eng::storeOf(e).commit();
        load();
        c.given(*zb);
        // If an assertion fails inside watch, only watch returns. The loop goes on, and the trace
        // above tells which button failed.
        watch(c.button);
        ZidanButton* now = ZidanButton::zidanbuttondanli();  // a reload makes a new one
        ASSERT_NE(now, nullptr);
        eng::storeOf(e).commit();
        EXPECT_TRUE(c.paid(*now, e));
    }
}

// Starts the video directly instead of through a button, so no kind of reward has been chosen and
// shipinPanduan is still 0.
TEST_F(AdvertTest, AVerifiedVideoBeforeAnySetterPaysNothing) {
    load();
    const int32_t gems = zb->lvbaoshi, coins = zb->jinbishu;
    zb->PlayRewardVideoAd();
    frames(2);
    ASSERT_TRUE(sim.endVideo(SimulatedAds::Ending::Reward));
    frames(3);
    // Proves that the report did arrive. Without it, the unchanged amounts below would also pass
    // if no reward had been sent at all.
    EXPECT_EQ(sim.rewardsVerified(), 1);
    EXPECT_EQ(zb->shipinPanduan, 0);
    EXPECT_EQ(zb->lvbaoshi, gems);
    EXPECT_EQ(zb->jinbishu, coins);
    EXPECT_EQ(zb->time4, 0);
    EXPECT_EQ(zb->guankancishu, 0);
}

// The revive is chosen first and closed early, then the skill reset is chosen and watched to the
// end. A revive kept from the first press would show as a level of 6 instead of 7.
TEST_F(AdvertTest, TheLastButtonPressedChoosesTheReward) {
    load();
    zb->direndengji = 7;
    zb->jinenggongjidianshu = 3;
    zb->yiyongJinengdian = 3;
    watch("fuhuo1bt", SimulatedAds::Ending::Close);  // closed early: no revive
    // The panel would otherwise stay open from the first press and could take the click meant for
    // the next button.
    e.findIncludingHidden("sile")->setActive(false);
    watch("chongzhijinengbt");
    // zb still holds the manager found at load, so the same pointer means that no new one was
    // made.
    EXPECT_EQ(ZidanButton::zidanbuttondanli(), zb);  // no reload
    EXPECT_EQ(zb->direndengji, 7);
    EXPECT_EQ(zb->jinenggongjidianshu, 0);
    EXPECT_EQ(sim.rewardsVerified(), 1);
}

TEST_F(AdvertTest, APressBeforeTheFirstLoadToastsAndOneWhileNotInitialisedClosesThePanelsWithAHint) {
    load();
    // Dropping the video leaves an initialised network with nothing to show, which has its own
    // hint, different from the one for a network that is not initialised.
    zb->rewardVideoAd.reset();  // the network is ready, the first load not stored yet
    press("chongzhijinengbt");
    frames(1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"未加载好视频,无法播放!"});
    EXPECT_FALSE(sim.videoShowing());

    // Another run whose network never initialises.
    SimulatedAds off(e, SimulatedAds::Mode::Off);
    // This service is built on the same engine after sim, and the load below makes the scene use
    // it. The reload also clears the first toast, so the list checked at the end holds just the
    // new one.
    off.settings = ads::developmentSettings();
    load();
    EXPECT_FALSE(zb->rewardVideoAd);
    // The shop open, as its button leaves it.
    e.time().timeScale = 0;
    // With time stopped and the shop open, the press has to undo both. If the time scale stayed at
    // 0, the game would remain frozen behind a closed panel.
    zb->goumai->setActive(true);
    press("loadRewardVideoVerticalButton");
    frames(2);
    EXPECT_FALSE(zb->goumai->activeSelf());
    EXPECT_EQ(e.time().timeScale, 1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂时没有视频，稍后再试！"});
    EXPECT_FALSE(off.videoShowing());
}

// A video that fails once on screen ends like a closed one: no reward and no
// hint, which is for a press that showed nothing. The scene keeps one video:
// loading another lets the old one go.
TEST_F(AdvertTest, AVideoFailingOnScreenPaysNothingSaysNothingAndIsReplaced) {
    load();
    zb->jinenggongjidianshu = 3;
    zb->yiyongJinengdian = 3;
    // This extra reference keeps the first video alive after the scene lets go, so it can still be
    // asked whether it was disposed.
    std::shared_ptr<ads::RewardVideoAd> first = zb->rewardVideoAd;
    ASSERT_TRUE(first);
    watch("chongzhijinengbt", SimulatedAds::Ending::Error);
    EXPECT_EQ(sim.rewardsVerified(), 0);
    EXPECT_EQ(zb->jinenggongjidianshu, 3);
    EXPECT_EQ(toasts(), std::vector<std::string>{});

    zb->LoadRewardVideoAd(false);
    frames(60);
    ASSERT_TRUE(zb->rewardVideoAd);
    // Comparing pointers is reliable here because the first video still exists, so the new one
    // cannot have taken its address.
    EXPECT_NE(zb->rewardVideoAd, first);
    // Giving up the reference is not enough: the scene must dispose of the old video itself, as
    // the test still holds it.
    EXPECT_TRUE(first->disposed());
    EXPECT_FALSE(zb->rewardVideoAd->disposed());
}

// A video begun before the scene reloads pays nobody: its manager is gone,
// and the new one pays only for its own videos, even with a kind chosen.
TEST_F(AdvertTest, AVideoWatchedAcrossAReloadPaysTheNewManagerNothing) {
    load();
    // A Ref turns false once its object is destroyed, which a raw pointer could not tell.
    eng::Ref<ZidanButton> before(zb);
    press("loadRewardVideoVerticalButton");
    frames(2);
    ASSERT_TRUE(sim.videoShowing());
    // The base load is called on purpose. It skips the sixty frames of this class's load, and the
    // old video is still on screen when the new manager appears.
    ASSERT_NO_FATAL_FAILURE(GameFixture::load());
    ASSERT_FALSE(before) << "the reload made a new manager";
    // Without a chosen kind the new manager would pay nothing in any case, and the test would pass
    // for the wrong reason.
    zb->Shipinpanduan1();
    ASSERT_TRUE(sim.endVideo(SimulatedAds::Ending::Reward));
    frames(3);
    EXPECT_EQ(sim.rewardsVerified(), 1);
    EXPECT_EQ(zb->guankancishu, 0);
    // The store is checked too, in case the reward was saved without reaching the new manager's
    // field.
    EXPECT_EQ(eng::storeOf(e).getInt("guankancishu", 0), 0);
}

TEST_F(AdvertTest, WithoutSettingsTheGamePlaysOnWithNoVideos) {
    sim.settings.reset();
    load();
    EXPECT_FALSE(sim.initialised());
    EXPECT_FALSE(zb->rewardVideoAd);
    // Asking for a video again later must not start the network either while there are no
    // settings.
    zb->shenqingshipin();
    frames(60);
    EXPECT_FALSE(sim.initialised());
    press("chongzhijinengbt");
    frames(1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂时没有视频，稍后再试！"});
}

// A network that reports two verified rewards for one showing: the game pays
// each report, as its reward handlers count reports rather than showings.
class TwiceAds final : public ads::AdService {
public:
    using AdService::AdService;
    // shared_from_this works only on an object already owned by a shared_ptr, so a Video has to be
    // made with make_shared, as createRewardVideo does.
    struct Video final : ads::RewardVideoAd, std::enable_shared_from_this<Video> {
        Video(eng::Engine& e, ads::AdRequest r) : e(e), r(std::move(r)) {}
        eng::Engine& e;
        ads::AdRequest r;
        std::string t = "RewardVideo";
        const std::string& type() const override { return t; }
        const ads::AdRequest& request() const override { return r; }
        void dispose() override {}
        bool disposed() const override { return false; }
        // No load event is ever reported, so the test relies on the scene keeping the video it got
        // from createRewardVideo.
        void load(std::shared_ptr<ads::RewardVideoLoadListener>) override {}
        void show(std::shared_ptr<ads::RewardVideoInteractionListener> l) override {
            // The reports are posted, so they arrive after show has returned. The lambda holds
            // both the listener and the video, which keeps them alive until then.
            e.post([l, me = shared_from_this()] {
                for (int i = 0; i < 2; ++i) l->onRewardVerify(*me, true, 9, "r", 0, std::nullopt);
            });
        }
    };
    // Ready at once, with no delay and no use of the configuration.
    void init(const ads::Config&, std::shared_ptr<const ads::PrivacyController>) override { ready = true; }
    bool initialised() const override { return ready; }
    void requestPermissions() override {}
    std::shared_ptr<ads::RewardVideoAd> createRewardVideo(const ads::AdRequest& r) override {
        return std::make_shared<Video>(engine_, r);
    }
    std::shared_ptr<ads::BannerAd> createBanner(const ads::AdRequest&) override { return nullptr; }
    std::shared_ptr<ads::SplashAd> createSplash(const ads::AdRequest&) override { return nullptr; }
    void uploadUserActions(std::vector<ads::UserAction>, std::shared_ptr<ads::UploadListener>) override {}
    std::shared_ptr<const ads::PrivacyController> privacy() const override { return nullptr; }
    bool ready = false;
};

TEST_F(AdvertTest, TwoVerifiedReportsForOneShowingPayTwice) {
    TwiceAds twice(e);
    twice.settings = ads::developmentSettings();
    load();
    zb->time7 = -1;
    press("shuangbeiziyuanbut");
    // One frame is enough for the posted reports to run; this network has no video for the test to
    // end.
    frames(1);
    // Two reports give 2 x 600 = 1200 seconds, less the little that has run off since. A single
    // report could not pass 1199.
    EXPECT_GT(zb->time4, 1199);  // 600 seconds a report
}

// ---------------------------------------------------------------- the test panel

class ShipinTest : public AdvertTest {
protected:
    Shipin* panel = nullptr;
    void SetUp() override {
        AdvertTest::SetUp();
        // The panel scene is loaded directly, without the game scene, so zb is not to be used in
        // these tests.
        ASSERT_TRUE(e.loadSceneNow(Shipin::kScene));
        frames(1);
        panel = e.findComponent<Shipin>();
        ASSERT_NE(panel, nullptr);
        // Empties the log of start-up lines, so that each test sees only what it caused.
        e.log().take();
    }
    std::string info() { return panel->infoText->text; }
    // The message without the prefix and the time.
    std::string shown() {
        std::string t = info();
        const std::string pre = Shipin::kPrefix;
        // Text without the prefix comes back whole and marked, so a comparison fails with the full
        // text in its message.
        if (t.rfind(pre, 0) != 0) return "(no prefix) " + t;
        // The last separator is taken, so a message that contains the same words stays complete.
        // For "[Qelvar:Brimlo] x | Time: ..." the prefix is 16 characters and the separator is at
        // 17, which leaves one character, "x".
        size_t at = t.rfind(" | Time: ");
        return t.substr(pre.size(), at - pre.size());
    }
    std::vector<std::string> logged() {
        std::vector<std::string> r;
        // Taking the lines also removes them, so each call returns what was logged since the
        // previous one. Tests call it and ignore the result just to discard earlier lines.
        for (const auto& l : e.log().take()) r.push_back((l.error ? "error: " : "") + l.text);
        return r;
    }
    std::vector<std::string> loggedShown() {
        std::vector<std::string> r;
        for (std::string l : logged()) {
            const std::string pre = Shipin::kPrefix;
            // Only lines with the panel's own prefix carry a time and are cut. Event lines
            // beginning with [Qelvar::AD] and lines marked as errors pass unchanged.
            if (l.rfind(pre, 0) == 0) l = l.substr(pre.size(), l.rfind(" | Time: ") - pre.size());
            r.push_back(l);
        }
        return r;
    }
};

TEST_F(ShipinTest, ShowTextStampsTheLocalTime) {
    e.clock().set(1704067200);
    panel->ShowText("x");
    // The expected time comes from the same engine clock, so the test does not depend on the
    // machine's time zone. Only the minutes are padded: five past nine reads 9:05.
    const eng::CalendarTime t = e.clock().local();
    char want[64];
    std::snprintf(want, sizeof want, "[Qelvar:Brimlo] x | Time: %d/%d/%d %d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    EXPECT_EQ(info(), want);
    EXPECT_EQ(logged(), std::vector<std::string>{want});
}

TEST_F(ShipinTest, PlayBeforeInitOrLoadIsRefused) {
    press("playRewardVideoButton");
    EXPECT_EQ(shown(), "Brimlo 需要先初始化!");
    // Asking for permissions needs an initialised network just as playing does.
    press("requestPermissionButton");
    EXPECT_EQ(shown(), "Brimlo 需要先初始化!");
    press("initButton");
    EXPECT_EQ(shown(), "初始化完毕");
    frames(30);
    logged();
    // Once initialised, a refused play goes to the log as an error and leaves the panel's text
    // alone, so the text is remembered for comparison.
    const std::string before = info();
    for (const char* play : {"playRewardVideoButton", "playBannerButton", "playSplashButton"}) {
        press(play);
        EXPECT_EQ(logged(), std::vector<std::string>{"error: [Qelvar::AD] 未加载好视频,无法播放!"}) << play;
        EXPECT_EQ(info(), before);
    }
    // The panel's own privacy answers are the ones handed over.
    auto p = sim.privacy();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->canUseLocation());
    EXPECT_FALSE(p->location());
    // The panel answers yes to phone state, storage, installed packages and the Android ID, all of
    // which the game scene refuses. Mixing up the two controllers would fail here.
    EXPECT_TRUE(p->canUsePhoneState());
    EXPECT_EQ(p->devImei(), "");
    EXPECT_TRUE(p->canUseWifiState());
    EXPECT_TRUE(p->canWriteExternalStorage());
    EXPECT_FALSE(p->devOaid());
    EXPECT_TRUE(p->canReadInstalledPackages());
    EXPECT_TRUE(p->canUseAndroidId());
    EXPECT_FALSE(p->customUser());
}

TEST_F(ShipinTest, ALoadBeforeInitInitialisesFirstThenReportsEveryEvent) {
    press("loadRewardVideoHorizontalButton");
    frames(30);
    // The order matters: the notice and the initialisation come before any load event, which shows
    // that one press did both in turn.
    EXPECT_EQ(loggedShown(), (std::vector<std::string>{"Brimlo 没有初始化!将自动初始化", "初始化完毕",
                                                       "Brimlo 初始化完毕",
                                                       "RewardVideo素材 Load 完毕! ad != null: True Thread On MainThread: True",
                                                       "RewardVideo素材 Cached 完毕! ad != null: True Thread On MainThread: True"}));
    EXPECT_EQ(panel->rewardVideoAd->request().spaceId, Shipin::LANDSCAPE_REWARD_ID);
    press("playRewardVideoButton");
    frames(2);
    sim.endVideo(SimulatedAds::Ending::Reward);
    frames(3);
    // Reading the log above emptied it, so this list holds the showing alone. The reward is
    // reported after the video completes and before it closes.
    EXPECT_EQ(loggedShown(),
              (std::vector<std::string>{"[Qelvar::AD] RewardVideo shown", "[Qelvar::AD] RewardVideo video complete",
                                        "[Qelvar::AD] RewardVideo reward verified rewardVerify: True rewardAmount: 9 "
                                        "rewardName: QelvarRewardName code: 0 msg: ok",
                                        "[Qelvar::AD] RewardVideo closed"}));
    press("uploadUserActionButton");
    frames(1);
    EXPECT_EQ(shown(), "上报成功");
    press("loadSplashVerticalButton");
    frames(30);
    press("playSplashButton");
    // Nobody closes the splash; these frames let its own time run out.
    frames(200);
    logged();
    EXPECT_EQ(shown(), "[Qelvar::AD] Splash视频 time over");
}

TEST_F(ShipinTest, BannerBaselineIsParsedAndAnOddOneOnlyLogged) {
    press("initButton");
    frames(30);
    press("loadBannerVerticalButton");
    frames(30);
    EXPECT_EQ(shown(), "Banner广告 Loaded 完毕! ad != null: True Thread On MainThread: True");
    logged();
    struct Case {
        const char* baseline;
        int used;
        bool error;
    };
    // An input of 2 is logged as an error but still passed on as 2. Empty text and "x1" both give
    // 0 without an error, and " 1 " gives 1 because the spaces around it do no harm.
    for (const Case& c : {Case{"2", 2, true}, Case{"", 0, false}, Case{" 1 ", 1, false}, Case{"x1", 0, false}}) {
        panel->bannerBaselineInput->text = c.baseline;
        panel->bannerOffsetInput->text = "40";
        press("playBannerButton");
        frames(2);
        std::vector<std::string> want;
        if (c.error) want.push_back("error: Banner Baseline 只能设置成 0 或者 1");
        EXPECT_EQ(logged(), want) << c.baseline;
        EXPECT_TRUE(sim.screen().banner);
        EXPECT_EQ(sim.screen().bannerBaseline, c.used) << c.baseline;
        EXPECT_EQ(sim.screen().bannerOffset, 40);
        // Closing the banner in each round lets the next play show it anew with its own baseline,
        // all from a single load.
        sim.closeBanner();
        frames(2);
        EXPECT_EQ(shown(), "[Qelvar::AD] Banner视频 closed");
        // Drops the line logged by the close, which would otherwise turn up in the next case's
        // exact comparison.
        logged();
    }
}

TEST_F(ShipinTest, LoadingAKindAgainDisposesTheFirst) {
    press("initButton");
    frames(30);
    press("loadRewardVideoVerticalButton");
    frames(30);
    std::shared_ptr<ads::RewardVideoAd> first = panel->rewardVideoAd;
    // No frames run after this press, so the old video must be disposed of and the new one stored
    // during the press itself, before the new one has finished loading.
    press("loadRewardVideoVerticalButton");
    EXPECT_TRUE(first->disposed());
    EXPECT_NE(panel->rewardVideoAd, first);
    EXPECT_FALSE(panel->rewardVideoAd->disposed());
}

}  // namespace
