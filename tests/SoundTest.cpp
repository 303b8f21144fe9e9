// The game's sounds on a session with a fake device: what a started run
// plays, fifty kills in one frame as one voice, the settings panel's volume
// (off silences; a new game keeps it), and no device opened by the headless
// run or a screenshot.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "JiaoBen/DiRen.h"
#include "JiaoBen/SheZhi.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/YinXiao.h"
#include "JiaoBen/ZidanButton.h"
#include "app/Session.h"
#include "platform/ui/Ui.h"
#include "tests/FakeAudio.h"

namespace {

namespace fs = std::filesystem;
using namespace yinxiao;

// Runs a seeded game on a fixed clock, with sound going to a fake output that records each started
// voice in the log. The tests press buttons, run frames and then read the log.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = std::make_shared<test::AudioLog>();
        app::SessionOptions so;
        so.seed = 1;
        so.clock = app::kFixedClock;
        so.net = net::Outcome::Success;
        // The lambda captures this local copy, so the output factory shares ownership of the log
        // and doesn't depend on the fixture.
        auto shared = log;
        so.audioOutput = [shared] { return std::make_unique<test::FakeOutput>(shared); };
        ASSERT_TRUE(session.open(so, err)) << err.str();
        ASSERT_TRUE(session.loadGame(err)) << err.str();
        session.run(2);
    }
    eng::Engine& e() { return session.engine(); }
    void press(const std::string& name) {
        std::string why;
        ASSERT_TRUE(session.press(name, why)) << name << " " << why;
    }
    // Counts the voices of one effect from index `from` on. Take log->started.size() before the
    // action and pass it here, so that earlier sounds don't count.
    int startedSince(size_t from, int id) const {
        int n = 0;
        for (size_t i = from; i < log->started.size(); ++i) n += log->started[i].id == id;
        return n;
    }

    std::shared_ptr<test::AudioLog> log;
    app::Session session;
    std::ostringstream err;
};

TEST_F(SoundTest, AStartedRunFiresHitsAndKills) {
    ASSERT_NE(session.audio(), nullptr);
    EXPECT_EQ(static_cast<int>(log->loaded.size()), Shuliang) << "every effect is made at start";
    press(app::kStartButton);
    // 1200 frames, or 20 seconds at 60 frames a second; the bound on Kaihuo1 below uses the same
    // 20.
    session.run(20 * 60);
    EXPECT_GT(log->count(Kaihuo1), 20) << "normal rounds are fired";
    // The smallest gap between two voices of an effect caps their number, with one more for the
    // voice at the very start. A gap of 0.5 s, say, would allow 20 / 0.5 + 1 = 41.
    EXPECT_LE(log->count(Kaihuo1), 20 / peifang(Kaihuo1).minGap + 1);
    EXPECT_GT(log->count(Jizhong), 0);
    EXPECT_GT(log->count(Jisha), 0);
    for (const auto& v : log->started) {
        EXPECT_GT(v.gain, 0.0f);
        EXPECT_LE(v.gain, 1.0f);
    }
}

// Each weapon is heard by its own firing sound, and by no other weapon's.
TEST(SoundWeapons, EachWeaponFiresItsOwnSound) {
    const struct {
        void (ZidanButton::*choose)();
        YinXiao firing;
    } weapons[] = {
        {&ZidanButton::putongwuqi, Kaihuo1}, {&ZidanButton::jiguangwuqi, Kaihuo2},
        {&ZidanButton::ziyanwuqi, Kaihuo3},  {&ZidanButton::baoliewuqibt, Kaihuo4},
        {&ZidanButton::xuanfengbt, Kaihuo5}, {&ZidanButton::Shandian, Kaihuo6},
    };
    for (const auto& w : weapons) {
        SCOPED_TRACE(mingcheng(w.firing));
        // Each weapon gets its own log and session, so the counts below hold nothing from the
        // weapon before.
        auto log = std::make_shared<test::AudioLog>();
        auto session = std::make_unique<app::Session>();
        app::SessionOptions so;
        so.seed = 1;
        so.clock = app::kFixedClock;
        so.net = net::Outcome::Success;
        so.audioOutput = [log] { return std::make_unique<test::FakeOutput>(log); };
        std::ostringstream err;
        ASSERT_TRUE(session->open(so, err)) << err.str();
        ASSERT_TRUE(session->loadGame(err)) << err.str();
        session->run(2);
        // Fetched after loadGame in each turn, because the object belongs to the game just loaded.
        ZidanButton* zb = ZidanButton::zidanbuttondanli();
        ASSERT_NE(zb, nullptr);
        (zb->*w.choose)();
        // The weapon is chosen before the run starts, so no round of another weapon is fired and
        // the other counts can be exactly 0.
        ASSERT_TRUE(session->pressStart(err)) << err.str();
        session->run(12 * 60);
        // Relies on Kaihuo1 to Kaihuo6 being consecutive values; an effect put between them would
        // be checked as a firing sound too.
        for (int f = Kaihuo1; f <= Kaihuo6; ++f) {
            if (f == w.firing) EXPECT_GT(log->count(f), 3);
            else EXPECT_EQ(log->count(f), 0) << mingcheng(f);
        }
    }
}

TEST_F(SoundTest, FiftyKillsInOneFramePlayOneLouderVoice) {
    press(app::kStartButton);
    session.run(1);
    ShuaXin* spawner = ShuaXin::shuaxindanli();
    ASSERT_NE(spawner, nullptr);
    // Places the enemies 60 apart in a row, from x = -1500 to -1500 + 60 * 49 = 1440.
    for (int i = 0; i < 50; ++i) e().instantiate(spawner->dir, {-1500.0f + 60 * i, 1500, 0});
    session.run(1);
    int enemies = 0;
    // Changes every enemy in the scene, including those the game spawned itself, so the count is
    // checked as at least 50.
    e().forEachObject([&](eng::GameObject& o) {
        if (DiRen* d = o.getComponent<DiRen>()) {
            d->hp = 0;
            d->hp1 = 1;
            ++enemies;
        }
    });
    ASSERT_GE(enemies, 50);
    // Marked just before the frame in which the enemies die, so that only this frame's voices are
    // looked at.
    const size_t from = log->started.size();
    session.run(1);
    EXPECT_EQ(startedSince(from, Jisha), 1) << "one voice for the frame's kills";
    float gain = 0;
    for (size_t i = from; i < log->started.size(); ++i)
        if (log->started[i].id == Jisha) gain = log->started[i].gain;
    // The kills merged into one voice must raise its gain above that of the default volume, while
    // the whole frame stays within kFrameVoices.
    EXPECT_GT(gain, eng::volumeGain(eng::kDefaultVolume));
    EXPECT_LE(static_cast<int>(log->started.size() - from), eng::Audio::kFrameVoices);
}

TEST_F(SoundTest, TheSettingsVolumeSilencesAndOutlivesANewGame) {
    press("shezhiBT");
    EXPECT_EQ(log->count(Dakai), 0) << "effects start at the frame's end";
    session.run(1);
    EXPECT_EQ(log->count(Dakai), 1) << "the panel opens with its sound";
    press("yinxiao0");
    EXPECT_EQ(session.audio()->volume(), eng::Volume::Off);
    press("xinyouxi");
    press("querenxinyouxi");
    // The new game replaces the screen over these frames; finding the start button below shows
    // that it is there.
    session.run(2);
    ASSERT_TRUE(e().find(app::kStartButton));
    EXPECT_EQ(session.audio()->volume(), eng::Volume::Off) << "kept outside the save";
    // Ten seconds of play must add nothing to the log: with the volume off no voice is started,
    // not even one at zero gain.
    const size_t from = log->started.size();
    press(app::kStartButton);
    session.run(10 * 60);
    EXPECT_EQ(log->started.size(), from) << "off plays nothing";

    press("shezhiBT");
    SheZhi* panel = SheZhi::shezhidanli();
    ASSERT_NE(panel, nullptr);
    press("yinxiao3");
    EXPECT_EQ(session.audio()->volume(), eng::Volume::High);
    for (int i = 0; i < 4; ++i) {
        eng::Button* b = panel->yinxiaoanniu[i].get();
        ASSERT_NE(b, nullptr);
        // Both sides are booleans, so this checks that button 3 has the chosen colour and also
        // that buttons 0 to 2 don't.
        EXPECT_EQ(b->color == panel->xuanzhongse, i == 3) << "the chosen level is marked";
    }
    session.run(1);
    ASSERT_FALSE(log->started.empty());
    EXPECT_FLOAT_EQ(log->started.back().gain, eng::volumeGain(eng::Volume::High));
}

TEST_F(SoundTest, ARefusedPurchaseSoundsApartFromABoughtOne) {
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    ASSERT_NE(zb, nullptr);
    zb->iszidongshengji = false;  // bought by hand, so a refusal is told
    press("bt01");  // 刷怪速度 costs 500 of the first 100 coins
    session.run(1);
    EXPECT_EQ(log->count(Jujue), 1);
    EXPECT_EQ(log->count(Goumai), 0);
    press("zidan02");  // 攻击 costs 4
    session.run(1);
    // Both counts are checked after each press: the refusal must not sound like a purchase, nor
    // the purchase add a second refusal.
    EXPECT_EQ(log->count(Jujue), 1);
    EXPECT_EQ(log->count(Goumai), 1);
}

// The headless run and a screenshot open no sound device: with SDL's disk
// driver asked for, no file appears.
TEST(SoundDevice, HeadlessAndScreenshotsOpenNone) {
    const fs::path dir = fs::temp_directory_path() / ("sounddevice-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // SDL's disk driver writes the sound to the named file instead of a device, so the file would
    // appear if either run opened audio.
    const std::string env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + (dir / "out.raw").string() +
                            " XDG_CONFIG_HOME=" + dir.string() + " ";
    const std::string bin = IDLE_BINARY;
    EXPECT_EQ(std::system((env + bin + " --headless --seconds 20 --seed 1 >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system((env + bin + " --screenshot " + (dir / "s.png").string() +
                           " --seconds 2 >/dev/null 2>&1").c_str()),
              0);
    // The picture proves that the run got through its work, which gives the missing sound file its
    // meaning.
    EXPECT_TRUE(fs::exists(dir / "s.png"));
    EXPECT_FALSE(fs::exists(dir / "out.raw")) << "a sound device was opened";
    // This asks about the test's own process, not the two started above: the sessions with a fake
    // output must not have started SDL's audio either.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    fs::remove_all(dir);
}

}  // namespace
