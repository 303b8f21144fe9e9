// Offline earnings in the real game scene: the time away, the network probe
// on return, the two windows and what each collect button pays and saves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JiaoBen/LiXian.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Engine.h"
#include "platform/net/Web.h"
#include "platform/store/StorePart.h"
#include "scene/GameScene.h"
#include "tests/GameFixture.h"

namespace {

// Every case measures its absence back from this one instant.
constexpr double kNow = 1704067200;  // 2024-01-01 00:00:00 UTC
// The same instant in whole seconds from LiXian::kEpoch, the form the "tuichutime" key holds. The
// cast needs the difference to fit an int32_t.
constexpr int32_t kNowStamp = static_cast<int32_t>(kNow - LiXian::kEpoch);

// Requests stay open until the test ends them.
class ManualWeb final : public net::Web {
public:
    using Web::Web;
    // Shared with whoever called get, so a request can be completed here long after the call
    // returned.
    std::vector<std::shared_ptr<net::WebRequest>> open;
    // Ignores the address and the timeout: nothing completes a request until finish does.
    std::shared_ptr<net::WebRequest> get(const std::string&, double) override {
        open.push_back(std::make_shared<net::WebRequest>());
        return open.back();
    }
    // Ends every waiting request with the same outcome, status 200 for success and 0 otherwise.
    // The list is then emptied, so a second finish completes none of them twice.
    void finish(net::Outcome o) {
        for (auto& r : open) complete(r, o, o == net::Outcome::Success ? 200 : 0, false, "test");
        open.clear();
    }
};

class OfflineTest : public game_test::GameFixture {
protected:

    // The game was left `away` seconds before kNow, and starts now.
    void returnAfter(int64_t away) {
        // An away of 21 stores kNowStamp - 21; a larger away means an older stamp.
        eng::storeOf(e).setInt("tuichutime", static_cast<int32_t>(kNowStamp - away));
        eng::storeOf(e).commit();
        start(kNow);
    }
    // The clock must be set before load, because the scene compares it with the stamp and sends
    // its probe while loading. An ASSERT that fails in here leaves only this helper, and the test
    // body goes on.
    void start(double clock) {
        e.clock().set(clock);
        ASSERT_NO_FATAL_FAILURE(load());
        lx = zb->lixian.get();
        ASSERT_NE(lx, nullptr);
        eng::storeOf(e).commit();
    }
    // An empty reference counts as not shown, as does an object under a hidden parent.
    bool shown(const eng::ObjectRef& o) const { return o && o->activeInHierarchy(); }
    bool running() const { return ShuaXin::shuaxindanli()->isBoss; }
    // The odd default tells a key that was never written from one that holds 0.
    int32_t saved(const char* key) { return eng::storeOf(e).getInt(key, -12345); }

    // Refreshed by each start. A test that loads a scene without start must not read it
    // afterwards.
    LiXian* lx = nullptr;
};

}  // namespace

// The success rows work out to 2 coins a second, a kill per 100 seconds and a gem per 40, rounded
// down. Five times multiplies before dividing: 21 s gives 105 / 100 = 1 kill and 105 / 40 = 2
// gems, where a single collect gives none. Time is capped at 36000 s, so 12 h pays the same as ten
// hours. Both kinds of network failure pay the same smaller sum.
TEST_F(OfflineTest, WhatEachReturnPaysAndSaves) {
    struct Case {
        const char* what;
        int64_t away;
        net::Outcome net;
        // Must be a name that classInfo knows, since the result of the lookup is called unchecked.
        const char* collect;  // the handler, by name
        bool offered;  // the offline window (else the failure window)
        int32_t coins, kills, gems;
        bool runStarts;
    };
    using O = net::Outcome;
    const Case cases[] = {
        {"21 s", 21, O::Success, "Lixianbut", true, 42, 0, 0, true},
        {"21 s five times", 21, O::Success, "Lixianbut5", true, 210, 1, 2, true},
        {"12 h", 12 * 3600, O::Success, "Lixianbut", true, 72000, 360, 900, true},
        {"12 h five times", 12 * 3600, O::Success, "Lixianbut5", true, 360000, 1800, 4500, true},
        {"12 h offline", 12 * 3600, O::ConnectionError, "lixianshibaibut", false, 3600, 72, 36, false},
        {"12 h http error", 12 * 3600, O::ProtocolError, "lixianshibaibut", false, 3600, 72, 36, false},
        {"ten hours exactly", 36000, O::Success, "Lixianbut", true, 72000, 360, 900, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built before the scene loads, so that it is in place when the probe goes out.
        net::FixedWeb web(e, c.net);
        // Wipes what the row before saved, so each row starts from 100 coins, 5000 gems and no
        // kills.
        eng::storeOf(e).deleteAll();
        returnAfter(c.away);
        frames(2);
        EXPECT_EQ(web.requests(), 1);
        EXPECT_EQ(shown(zb->lixianchuangkou), c.offered);
        EXPECT_EQ(shown(zb->lixianshibai), !c.offered);
        EXPECT_FALSE(running());
        e.time().timeScale = 0;  // the shop was open: collecting sets it back

        zb->classInfo().find(c.collect)->operator()(*zb);
        // Saved at once, not left to the 2-second save.
        EXPECT_EQ(zb->jinbishu, 100 + c.coins);
        EXPECT_EQ(zb->shadishu, c.kills);
        EXPECT_EQ(zb->lvbaoshi, 5000 + c.gems);
        EXPECT_EQ(saved("jin"), 100 + c.coins);
        EXPECT_EQ(saved("shadishu"), c.kills);
        EXPECT_EQ(saved("lvbaoshi"), 5000 + c.gems);
        // The absence just paid leaves no stamp behind that a new start could pay again.
        EXPECT_EQ(saved("tuichutime"), LiXian::kNoStamp);
        EXPECT_EQ(lx->kaishiTime, 0);
        EXPECT_FLOAT_EQ(e.time().timeScale, 1);
        EXPECT_FALSE(shown(zb->lixianchuangkou));
        EXPECT_FALSE(shown(zb->lixianshibai));
        EXPECT_EQ(running(), c.runStarts);
        EXPECT_EQ(shown(zb->KaiShiBUT), !c.runStarts);

        // Each window pays once.
        zb->Lixianbut();
        // All three handlers are tried, so a closed window can't be collected through another
        // window's button either.
        zb->Lixianbut5();
        zb->lixianshibaibut();
        EXPECT_EQ(zb->jinbishu, 100 + c.coins);
        // With the two frames above this makes 42, or 0.7 s: long enough for a stamp write, too
        // short for the whole-second stamp to move past kNowStamp.
        frames(40);
        EXPECT_EQ(saved("tuichutime"), kNowStamp);  // the next half-second write
    }
}

TEST_F(OfflineTest, SummaryIsNinePiecesOnFourLines) {
    net::FixedWeb web(e);
    returnAfter(12 * 3600);
    frames(2);
    ASSERT_NE(lx->tex.get(), nullptr);
    // The time shown is the capped 36000 s, not the 43200 s really spent away.
    EXPECT_EQ(lx->tex->text, "你离开了:36000秒。\n获得了:360杀怪数。\n获得了:72000金币。\n获得了:900宝石。");
    // Amounts of zero are still printed, so the text keeps its four lines.
    EXPECT_EQ(LiXian::zongjie(21), "你离开了:21秒。\n获得了:0杀怪数。\n获得了:42金币。\n获得了:0宝石。");

    // Both webs are alive from here on, and the one built last has to answer.
    net::FixedWeb offline(e, net::Outcome::ConnectionError);
    returnAfter(12 * 3600);
    frames(2);
    ASSERT_NE(lx->tex1.get(), nullptr);
    EXPECT_EQ(lx->tex1->text, "网络连接失败，领取小量奖励");
}

// 20 s is the longest absence that pays nothing; 21 s already pays in the table above.
TEST_F(OfflineTest, ReturnsThatPayNothingDoNotProbe) {
    net::FixedWeb web(e);
    struct Case {
        const char* what;
        bool hasStamp;
        // Sets the stamp relative to kNow, not to the row's clock. A negative value puts the stamp
        // in the future.
        int64_t away;
        double clock;
    };
    const Case cases[] = {
        {"20 s", true, 20, kNow},
        {"first start", false, 0, kNow},
        {"clock set back", true, -3600, kNow},
        {"clock at the epoch", true, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::storeOf(e).deleteAll();
        if (c.hasStamp) eng::storeOf(e).setInt("tuichutime", static_cast<int32_t>(kNowStamp - c.away));
        start(c.clock);
        frames(30);
        // The web outlives the loop, so this count covers all the rows so far.
        EXPECT_EQ(web.requests(), 0);
        EXPECT_FALSE(shown(zb->lixianchuangkou));
        EXPECT_FALSE(shown(zb->lixianshibai));
        EXPECT_EQ(lx->a, 0);
        EXPECT_EQ(zb->shadishu, 0);
        EXPECT_EQ(zb->lvbaoshi, 5000);
    }
}

TEST_F(OfflineTest, ClockFarAheadPaysTheCap) {
    net::FixedWeb web(e);
    eng::storeOf(e).setInt("tuichutime", kNowStamp);
    // The difference has to be capped without overflowing an int32_t on the way.
    start(1e15);  // beyond what a stamp holds
    frames(2);
    EXPECT_EQ(lx->a, LiXian::kMaxAway);
    zb->Lixianbut();
    EXPECT_EQ(zb->jinbishu, 100 + 72000);
    frames(40);
    // The stamp written back sticks at the largest value instead of wrapping to a negative one.
    EXPECT_EQ(saved("tuichutime"), INT32_MAX);
}

TEST_F(OfflineTest, SlowProbePaysTheWholeTimeAway) {
    ManualWeb web(e);
    returnAfter(100);
    ASSERT_EQ(web.open.size(), 1u);
    frames(5 * 60);  // five seconds of half-second stamp writes meanwhile
    // The stamp has moved on by now, so a payment worked out from it when the answer comes would
    // be close to nothing. The 100 seconds must have been taken before the first write.
    EXPECT_GE(lx->tuichuTime, kNowStamp + 4);
    EXPECT_FALSE(shown(zb->lixianchuangkou));
    web.finish(net::Outcome::Success);
    frames(1);
    EXPECT_EQ(lx->a, 100);
    ASSERT_TRUE(shown(zb->lixianchuangkou));
    const int32_t before = zb->jinbishu;
    zb->Lixianbut();
    EXPECT_EQ(zb->jinbishu - before, 200);
    EXPECT_EQ(zb->shadishu, 1);
    EXPECT_EQ(zb->lvbaoshi, 5002);
}

TEST_F(OfflineTest, ReloadAfterADeathPaysNothingAndALateAnswerPaysNobody) {
    ManualWeb web(e);
    returnAfter(12 * 3600);
    ASSERT_EQ(web.open.size(), 1u);
    // One second, enough for the half-second write to replace the twelve-hour-old stamp.
    frames(60);
    // A restart while the probe still waits: the new scene finds a fresh stamp.
    e.loadScene(scene::kGameScene);
    frames(1);
    // The reload made a new scene, so the pointer from load has to be fetched again.
    zb = ZidanButton::zidanbuttondanli();
    EXPECT_EQ(web.open.size(), 1u);  // no second probe
    // This request was sent by the scene that is gone; its answer must not open a window in the
    // new one.
    web.finish(net::Outcome::Success);
    frames(30);
    EXPECT_FALSE(shown(zb->lixianchuangkou));
    EXPECT_FALSE(shown(zb->lixianshibai));
    EXPECT_EQ(zb->shadishu, 0);
    EXPECT_EQ(zb->lvbaoshi, 5000);
}

TEST_F(OfflineTest, StampFollowsTheClockAndIsWrittenAtQuitNotAtPause) {
    net::FixedWeb web(e);
    returnAfter(0);
    auto nowStamp = [&] { return static_cast<int32_t>(std::floor(e.clock().unixSeconds()) - LiXian::kEpoch); };
    // Held still by the shop, the game still keeps its stamp fresh.
    e.time().timeScale = 0;
    for (int i = 0; i < 10 * 60; ++i) {
        frames(1);
        // Commits each frame so that the check below sees the newest stamp.
        eng::storeOf(e).commit();
        // Whole seconds: half a second behind the clock at most, so one second on the stamp.
        ASSERT_LE(nowStamp() - saved("tuichutime"), 1) << "frame " << i;
    }
    EXPECT_GE(saved("tuichutime"), kNowStamp + 9);
    const int32_t before = saved("tuichutime");
    // Jumps an hour with no frame run, so a write made by the pause would stand out.
    e.clock().set(kNow + 3600);
    e.pauseApp(true);
    eng::storeOf(e).commit();
    EXPECT_EQ(saved("tuichutime"), before);
    e.pauseApp(false);
    e.quit();
    // An hour past kNow exactly: the quit itself wrote the stamp, with no commit from the test.
    EXPECT_EQ(saved("tuichutime"), kNowStamp + 3600);
}

TEST_F(OfflineTest, QuitWhileTheProbeWaits) {
    ManualWeb web(e);
    returnAfter(12 * 3600);
    frames(3);
    e.quit();
    web.finish(net::Outcome::Success);
    frames(3);  // no frame runs after quit
    EXPECT_FALSE(shown(zb->lixianchuangkou));
    // Neither the quit nor the late answer wrote any coins.
    EXPECT_EQ(saved("jin"), -12345);
}
