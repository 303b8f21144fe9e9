// The advertising service: our simulated network's timings, the way each
// showing ends, what it refuses, and the publisher settings it is given.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdSettings.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/Engine.h"
#include "tests/InChild.h"

namespace {

using ads::SimulatedAds;

// Time in these tests is counted in frames of this length: sixty make a second, so frames(600) is
// ten seconds and frames(60 * 20) is twenty.
constexpr float kFrame = 1.0f / 60;

// Writes down every event it gets, in order.
struct Recorder final : ads::RewardVideoLoadListener, ads::RewardVideoInteractionListener {
    // One list serves both listener roles, so load and showing events keep their order relative to
    // each other. Tests clear it between steps to check one step at a time.
    std::vector<std::string> events;
    void onError(int code, const ads::Message&) override { events.push_back("error " + std::to_string(code)); }
    void onCached(ads::RewardVideoAd&) override { events.push_back("cached"); }
    void onLoaded(ads::RewardVideoAd&) override { events.push_back("loaded"); }
    void onShown(ads::RewardVideoAd&) override { events.push_back("shown"); }
    void onClosed(ads::RewardVideoAd&) override { events.push_back("closed"); }
    void onVideoComplete(ads::RewardVideoAd&) override { events.push_back("complete"); }
    void onVideoError(ads::RewardVideoAd&) override { events.push_back("video error"); }
    void onSkipped(ads::RewardVideoAd&) override { events.push_back("skipped"); }
    // The flag prints as 1 or 0, so a verified reward of 9 reads "reward 1 9 QelvarRewardName".
    // The int and the message after the name are not recorded.
    void onRewardVerify(ads::RewardVideoAd&, bool verified, int amount, const std::string& name, int,
                        const ads::Message&) override {
        events.push_back("reward " + std::to_string(verified) + " " + std::to_string(amount) + " " + name);
    }
    // The separator goes in front of every event but the first, and no events give an empty
    // string. Comparing the whole text therefore catches extra, missing and reordered events at
    // once.
    std::string joined() const {
        std::string r;
        for (auto& e : events) r += (r.empty() ? "" : ", ") + e;
        return r;
    }
};

// Each call makes a new object holding the default answers, so two calls give equal answers but
// different pointers.
std::shared_ptr<ads::FixedPrivacy> noPrivacy() { return std::make_shared<ads::FixedPrivacy>(ads::PrivacyAnswers{}); }

// A configuration the service accepts. Tests that need a bad one start from this and spoil a
// single field.
ads::Config devConfig() {
    ads::Config c;
    c.media = ads::developmentSettings();
    c.debugLog = true;
    c.mediaVersion = "1";
    return c;
}

class SimulatedAdsTest : public ::testing::Test {
protected:
    // Declared before the service, which is built on a reference to it. Members are destroyed in
    // reverse order, so the video and the service go before the engine does.
    eng::Engine e;
    SimulatedAds sim{e};
    // The same recorder is handed to load, as its load listener, and to show, as its interaction
    // listener.
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    std::shared_ptr<ads::RewardVideoAd> video;

    // Events asked for by a call arrive while these frames run, so a test calls first, then runs
    // frames, then looks at the recorder.
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.runFrame(kFrame);
    }
    // Initialised and a video loaded, in at most a second of frames.
    void loadVideo() {
        sim.init(devConfig(), noPrivacy());
        // One count for both waits below: initialising and loading share a budget of 60 frames. If
        // the first takes 20, the second has 40 left.
        int n = 0;
        while (!sim.initialised() && n < 60) frames(1), ++n;
        ASSERT_TRUE(sim.initialised());
        // The name and the 9 come back in the reward event, which is where the expected "reward 1
        // 9 QelvarRewardName" gets its parts.
        video = sim.createRewardVideo({1000595, "{}", "123", "QelvarRewardName", 9});
        video->load(rec);
        while (rec->events.size() < 2 && n < 60) frames(1), ++n;
        // The wait ends at two events or when the budget is spent, and this then demands exactly
        // these two in this order. A failed ASSERT_ leaves only this helper, not the test that
        // called it.
        ASSERT_EQ(rec->joined(), "loaded, cached") << "after " << n << " frames";
        // Tests start with an empty list, so the load events don't show up in what they expect of
        // a showing.
        rec->events.clear();
    }
};

// Each answer reaches its own question and no other; what is never handed
// over stays empty whatever the answers.
TEST(FixedPrivacyTest, EachAnswerIsItsOwnQuestion) {
    using Q = bool (ads::PrivacyController::*)() const;
    // Pairs each answer with the question it must reach, as pointers to members, so that the loops
    // below can try every answer against every question.
    const std::vector<std::pair<bool ads::PrivacyAnswers::*, Q>> table = {
        {&ads::PrivacyAnswers::location, &ads::PrivacyController::canUseLocation},
        {&ads::PrivacyAnswers::phoneState, &ads::PrivacyController::canUsePhoneState},
        {&ads::PrivacyAnswers::wifiState, &ads::PrivacyController::canUseWifiState},
        {&ads::PrivacyAnswers::writeExternalStorage, &ads::PrivacyController::canWriteExternalStorage},
        {&ads::PrivacyAnswers::readInstalledPackages, &ads::PrivacyController::canReadInstalledPackages},
        {&ads::PrivacyAnswers::androidId, &ads::PrivacyController::canUseAndroidId},
    };
    // One answer is switched on per round and all the questions are asked. Only the question in
    // the same row may say yes: with i = 1, phoneState is on, and canUsePhoneState alone returns
    // true.
    for (size_t i = 0; i < table.size(); ++i) {
        ads::PrivacyAnswers a;
        a.*table[i].first = true;
        const ads::FixedPrivacy p(a);
        for (size_t j = 0; j < table.size(); ++j) EXPECT_EQ((p.*table[j].second)(), i == j) << i << " " << j;
        // Asked again in every round, so that no single answer can switch one of these on.
        EXPECT_FALSE(p.location());
        EXPECT_EQ(p.devImei(), "");
        EXPECT_FALSE(p.devOaid());
        EXPECT_FALSE(p.customUser());
    }
}

TEST_F(SimulatedAdsTest, AutoShowingEndsWithOneRewardThenCloses) {
    loadVideo();
    video->show(rec);
    frames(2);
    EXPECT_TRUE(sim.videoShowing());
    EXPECT_EQ(sim.screen().card, SimulatedAds::Screen::Card::Video);
    EXPECT_EQ(rec->joined(), "shown");
    // Long enough for the whole showing to run and close by itself. The exact text also rules out
    // a second reward or a second close.
    frames(600);  // ten seconds
    EXPECT_EQ(rec->joined(), "shown, complete, reward 1 9 QelvarRewardName, closed");
    // This count runs over the life of the service and is not reset by a showing, so the replay
    // below takes it from 1 to 2.
    EXPECT_EQ(sim.rewardsVerified(), 1);
    EXPECT_FALSE(sim.videoShowing());
    EXPECT_EQ(sim.screen().card, SimulatedAds::Screen::Card::None);
    // The same loaded video plays again, and pays again for its own showing.
    rec->events.clear();
    video->show(rec);
    frames(600);
    EXPECT_EQ(rec->joined(), "shown, complete, reward 1 9 QelvarRewardName, closed");
    EXPECT_EQ(sim.rewardsVerified(), 2);
}

TEST_F(SimulatedAdsTest, ManualShowingWaitsForItsEnding) {
    struct Case {
        SimulatedAds::Ending how;
        const char* events;
        int rewards;
    };
    const Case cases[] = {
        {SimulatedAds::Ending::Reward, "shown, complete, reward 1 9 QelvarRewardName, closed", 1},
        {SimulatedAds::Ending::Close, "shown, closed", 0},
        {SimulatedAds::Ending::Skip, "shown, skipped, closed", 0},
        {SimulatedAds::Ending::Error, "shown, video error, closed", 0},
    };
    // Set before loadVideo, so this also shows that initialising and loading go on by themselves
    // in manual mode; only the ending waits.
    sim.setMode(SimulatedAds::Mode::Manual);
    loadVideo();
    int paid = 0;
    // The same video is shown each time without loading it again. Every round must end with the
    // card closed, or the next show would find it taken.
    for (const Case& c : cases) {
        rec->events.clear();
        video->show(rec);
        frames(2);
        ASSERT_TRUE(sim.videoShowing());
        // The return value tells at once whether the ending was accepted; its events come in the
        // frames that follow.
        EXPECT_TRUE(sim.endVideo(c.how));
        // Decided once: a second ending (the same or another) is refused.
        EXPECT_FALSE(sim.endVideo(SimulatedAds::Ending::Reward));
        frames(3);
        // The service's count is a running total, so the expected one is too: 1 after the first
        // case, and still 1 after the other three, which pay nothing.
        paid += c.rewards;
        EXPECT_EQ(rec->joined(), c.events);
        EXPECT_EQ(sim.rewardsVerified(), paid);
        EXPECT_FALSE(sim.videoShowing());
    }
    // The countdown alone ends nothing in manual; the close is offered after it.
    rec->events.clear();
    video->show(rec);
    // Twenty seconds outlast the countdown, so "complete" has come and closing is offered, yet
    // there is neither a reward nor a close, and the card stays up.
    frames(60 * 20);
    EXPECT_TRUE(sim.videoShowing());
    EXPECT_TRUE(sim.screen().closable);
    EXPECT_EQ(rec->joined(), "shown, complete");
}

TEST_F(SimulatedAdsTest, OffNeverInitialisesAndLoadsFail) {
    sim.setMode(SimulatedAds::Mode::Off);
    sim.init(devConfig(), noPrivacy());
    // Ten times the 60 frames that are enough once the mode is turned to Auto below, so the
    // service is not merely slow here.
    frames(600);
    EXPECT_FALSE(sim.initialised());
    // A video can be created before the service is ready. The refusal comes through the load
    // listener as an error code, not from this call.
    video = sim.createRewardVideo({1000595, "{}", "123", "r", 9});
    video->load(rec);
    frames(2);
    EXPECT_EQ(rec->joined(), "error " + std::to_string(SimulatedAds::kNotInitialised));
    // Turned on, the init it was asked for completes.
    sim.setMode(SimulatedAds::Mode::Auto);
    frames(60);
    EXPECT_TRUE(sim.initialised());
}

TEST_F(SimulatedAdsTest, ShowingOnlyWhatIsLoadedAndOneCardAtATime) {
    loadVideo();
    auto other = sim.createRewardVideo({1000595, "{}", "123", "r", 1});
    other->show(rec);  // not loaded
    frames(2);
    // A refused showing reports only "video error", with no "shown" or "closed" around it.
    EXPECT_EQ(rec->joined(), "video error");
    rec->events.clear();
    // With this one loaded too, the next refusal can only come from the card being taken. Its load
    // events are cleared, as they aren't the point here.
    other->load(rec);
    frames(30);
    rec->events.clear();
    video->show(rec);
    other->show(rec);  // the card is taken
    frames(2);
    // The first showing goes on undisturbed, and the refusal of the second comes after it, in the
    // order of the calls.
    EXPECT_EQ(rec->joined(), "shown, video error");
}

TEST_F(SimulatedAdsTest, DisposingEndsAShowingWithoutEvents) {
    loadVideo();
    video->show(rec);
    frames(2);
    rec->events.clear();
    video->dispose();
    // Ten seconds are enough for an undisturbed automatic showing to finish and pay, so silence
    // here means that disposing really cancelled it.
    frames(600);
    EXPECT_EQ(rec->joined(), "");
    EXPECT_EQ(sim.screen().card, SimulatedAds::Screen::Card::None);
    EXPECT_EQ(sim.rewardsVerified(), 0);
}

TEST_F(SimulatedAdsTest, EventsComeAtTheStartOfAFrameAfterTheCall) {
    loadVideo();
    video->show(rec);
    EXPECT_EQ(rec->joined(), "");  // never inside the call
    frames(1);
    EXPECT_EQ(rec->joined(), "shown");
}

TEST_F(SimulatedAdsTest, InitialisesOnceAndKeepsTheFirstPrivacyAnswers) {
    auto first = noPrivacy();
    sim.init(devConfig(), first);
    sim.init(devConfig(), noPrivacy());
    // Compares the pointers, because both objects give the same answers and comparing those would
    // prove nothing.
    EXPECT_EQ(sim.privacy().get(), first.get());
}

TEST_F(SimulatedAdsTest, RefusesAMalformedConfigurationWithoutLoggingTheKey) {
    ads::Config c = devConfig();
    // Eighteen characters, where a valid key has 64. The rest of the configuration stays good, so
    // the key alone is the reason for the refusal.
    c.media.mediaKey = "secretsecretsecret";  // too short
    sim.init(c, noPrivacy());
    frames(60);
    EXPECT_FALSE(sim.initialised());
    EXPECT_TRUE(e.log().contains("media_key"));
    // Looks for a part of the key, so that a shortened copy of it in the log would be found as
    // well.
    EXPECT_FALSE(e.log().contains("secretsecret"));
    // A good configuration still initialises afterwards, and its key is not logged either.
    sim.init(devConfig(), noPrivacy());
    // A refused init doesn't count as the one that sticks: the good configuration given after it
    // is taken up.
    frames(60);
    EXPECT_TRUE(sim.initialised());
    for (const auto& l : e.log().lines()) EXPECT_EQ(l.text.find(devConfig().media.mediaKey), std::string::npos);
}

TEST_F(SimulatedAdsTest, UploadsSucceedOnceInitialised) {
    // Keeps only the latest outcome, "ok" or the failure code as text, so the second upload
    // overwrites the result of the first.
    struct Up final : ads::UploadListener {
        std::string got;
        void onSuccess() override { got = "ok"; }
        void onFailure(int code, const ads::Message&) override { got = std::to_string(code); }
    };
    auto up = std::make_shared<Up>();
    sim.uploadUserActions({{0, 1, 0, 0}}, up);
    frames(1);
    EXPECT_EQ(up->got, std::to_string(SimulatedAds::kNotInitialised));
    // Used here for the initialising it does; the video itself plays no part in the upload.
    loadVideo();
    sim.uploadUserActions({{0, 1, 0, 0}}, up);
    frames(1);
    EXPECT_EQ(up->got, "ok");
}

TEST(SimulatedAdsLifetime, APostedStepAfterTheServiceWentDoesNothing) {
    eng::Engine e;
    {
        SimulatedAds sim(e);
        // Leaves work waiting in the engine, and the service is destroyed at the end of this block
        // while the engine lives on.
        sim.init(devConfig(), nullptr);
    }
    // The frame in which the waiting step would run. It must notice that the service is gone and
    // not touch it.
    e.runFrame(kFrame);
    EXPECT_EQ(ads::AdService::current(), nullptr);
}

// ---------------------------------------------------------------- settings

ads::RawSettings goodRaw() {
    // Every field passes validation: a seven-digit id, a 64-character key of letters, a lowercase
    // channel with a digit and an 18-character client id. Tests spoil one field at a time or hand
    // the values over as they are.
    ads::RawSettings r;
    r.mediaId = "1234567";
    r.mediaName = "放置射击";
    r.mediaKey = std::string(32, 'a') + std::string(32, 'Z');
    r.channel = "store1";
    r.clientId = "abcdefghij01234567";
    return r;
}

TEST(AdSettings, EachMalformedFieldIsNamedAndNoValueRepeated) {
    struct Case {
        // A pointer to the member lets one loop spoil a different field for each case.
        std::optional<std::string> ads::RawSettings::*field;
        std::optional<std::string> value;
        const char* named;
    };
    // Most cases sit just past a limit: ids of 6 and 8 digits around the 7 allowed, a key of 63
    // characters and one of 64 with a dash in it, a channel of 33 characters, a client id of 17. A
    // missing value must be told apart from a malformed one by its message.
    const Case cases[] = {
        {&ads::RawSettings::mediaId, "123456", "media_id"},
        {&ads::RawSettings::mediaId, "12345678", "media_id"},
        {&ads::RawSettings::mediaId, "0234567", "media_id"},
        {&ads::RawSettings::mediaId, "12a4567", "media_id"},
        {&ads::RawSettings::mediaId, std::nullopt, "media_id is missing"},
        {&ads::RawSettings::mediaName, "", "media_name"},
        {&ads::RawSettings::mediaName, "a\tb", "media_name"},
        {&ads::RawSettings::mediaKey, std::string(63, 'k'), "media_key"},
        {&ads::RawSettings::mediaKey, std::string(63, 'k') + "-", "media_key"},
        {&ads::RawSettings::mediaKey, std::nullopt, "media_key is missing"},
        {&ads::RawSettings::channel, "Store", "channel"},
        {&ads::RawSettings::channel, "", "channel"},
        {&ads::RawSettings::channel, std::string(33, 'c'), "channel"},
        {&ads::RawSettings::clientId, "ABCDEFGHIJ01234567", "client_id"},
        {&ads::RawSettings::clientId, "abcdefghij0123456", "client_id"},
    };
    for (const Case& c : cases) {
        // A fresh good set for each case, so that the spoiled field is the only thing wrong.
        ads::RawSettings raw = goodRaw();
        raw.*c.field = c.value;
        ads::MediaSettings out;
        std::string error;
        EXPECT_FALSE(ads::validate(raw, out, error)) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // A missing value has no text to look for, and an empty one would be found at the start of
        // any message, so both are skipped.
        if (c.value && !c.value->empty()) {
            EXPECT_EQ(error.find(*c.value), std::string::npos) << error;
        }
    }
    ads::MediaSettings out;
    std::string error;
    ASSERT_TRUE(ads::validate(goodRaw(), out, error)) << error;
    // Validation also turns the id from text into a number.
    EXPECT_EQ(out.mediaId, 1234567);
    EXPECT_TRUE(ads::validate(ads::developmentSettings(), error)) << error;
}

TEST(AdSettings, TheFileIsReadAndTheEnvironmentWinsFieldByField) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("adsettings-" + std::to_string(::getpid()));
    fs::create_directories(dir / "idleshooter");
    {
        // The stream lives in its own block, so the file is written out and closed before
        // loadSettings reads it.
        std::ofstream f(dir / "idleshooter" / ads::kSettingsFile);
        f << "# the publisher's account\n"
             "media_id = 1234567\n"
             "media_name = 放置射击\n"
             "media_key = " << std::string(64, 'k') << "\n"
             "channel = store\n"
             "client_id = abcdefghij01234567\n";
    }
    std::map<std::string, std::string> vars = {{"XDG_CONFIG_HOME", dir.string()},
                                               {"IDLESHOOTER_AD_CHANNEL", "beta"}};
    // Stands in for the process environment, so the settings of the machine running the tests
    // don't matter. It holds the map by reference, so later changes to it show in the next load.
    auto env = [&vars](const char* n) -> std::optional<std::string> {
        auto it = vars.find(n);
        return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    ads::SettingsLoad got = ads::loadSettings("idleshooter", env);
    ASSERT_TRUE(got.settings) << got.problem;
    // The file says "store" and the environment "beta". The name below is given only in the file
    // and comes from there.
    EXPECT_EQ(got.settings->channel, "beta");
    EXPECT_EQ(got.settings->mediaName, "放置射击");
    EXPECT_EQ(got.source, (dir / "idleshooter" / ads::kSettingsFile).string());

    // A bad value in the environment is not replaced by the good key in the file: the whole load
    // fails, and the message repeats neither of the two keys.
    vars["IDLESHOOTER_AD_MEDIA_KEY"] = "short";
    got = ads::loadSettings("idleshooter", env);
    EXPECT_FALSE(got.settings);
    EXPECT_NE(got.problem.find("media_key"), std::string::npos);
    EXPECT_EQ(got.problem.find(std::string(64, 'k')), std::string::npos);
    EXPECT_EQ(got.problem.find("short"), std::string::npos);

    // Nothing anywhere: no settings and nothing wrong.
    vars = {{"HOME", (dir / "nobody").string()}};
    // Only HOME is set now, to a directory that was never made. Finding no settings must look
    // different from finding bad ones, so the problem stays empty.
    got = ads::loadSettings("idleshooter", env);
    EXPECT_FALSE(got.settings);
    EXPECT_EQ(got.problem, "");
    fs::remove_all(dir);
}

// A settings file that is not a regular file (a named pipe, a link to a
// device) or is far too large is refused at once; loading runs in a child
// with an alarm, so a wait or a runaway read shows as a failure.
TEST(AdSettings, ASettingsFileThatIsNotARegularFileIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("adsettings-odd-" + std::to_string(::getpid()));
    const fs::path file = dir / "idleshooter" / ads::kSettingsFile;
    auto env = [&dir](const char* n) -> std::optional<std::string> {
        if (std::string(n) == "XDG_CONFIG_HOME") return dir.string();
        return std::nullopt;
    };
    // Each kind of file is paired with the reason that the warning must give for it.
    const struct {
        const char* kind;
        const char* why;
    } cases[] = {
        {"pipe", "it is a named pipe, not a regular file"},
        {"zero", "it is a device, not a regular file"},
        {"big", "it is larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Clears away what the previous round left at this path, as neither the pipe nor the link
        // can be made over an existing file.
        fs::remove_all(dir);
        fs::create_directories(file.parent_path());
        // Nothing ever writes to this pipe, so an ordinary open for reading would wait for a
        // writer without end.
        if (std::string(c.kind) == "pipe") ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        if (std::string(c.kind) == "zero") fs::create_symlink("/dev/zero", file);
        // The x's alone are 65536 bytes, exactly 64 KiB; the "# " and the line end bring the file
        // to 65539, just over the limit. It is all one comment, so only its size can be the
        // objection.
        if (std::string(c.kind) == "big") std::ofstream(file) << "# " << std::string(64 << 10, 'x') << "\n";
        bool exited = false;
        int signal = 0;
        std::string said = testing_support::sayInChild(
            [&] {
                const ads::SettingsLoad got = ads::loadSettings("idleshooter", env);
                // The child hands back a single text: the outcome and the problem on the first
                // line, the warnings after it.
                std::string out = (got.settings ? "settings; " : "none; ") + got.problem + "\n";
                for (const std::string& w : got.warnings) out += w;
                return out;
            },
            5, exited, signal);
        ASSERT_TRUE(exited) << "it waited or ran away (signal " << signal << ")";
        // Taken before the next line cuts the text down to its first line, which would lose the
        // warnings.
        const std::string warned = said.substr(said.find('\n') + 1);
        said.resize(said.find('\n'));
        // Neither settings nor a problem: a file that can't be used counts as absent, and only the
        // warning tells of it.
        EXPECT_EQ(said, "none; ");
        EXPECT_EQ(warned, file.string() + ": cannot read it (" + c.why + "); it is left out");
    }
    fs::remove_all(dir);
}

// Every bad line is said by its number and left out; the good ones count. A
// name is repeated only when it is a short lowercase identifier, never a
// value (a key pasted on the wrong side of '=' stays out of every message).
TEST(AdSettings, FileLinesThatAreNotSettingsAreLeftOutByLine) {
    const std::string key = std::string(32, 'a') + std::string(32, 'Z');
    // The last two cases start with a UTF-8 byte order mark, which must not become part of the
    // first name; one also has CR LF line ends. The mark is a separate literal because a hex
    // escape takes in every hex digit after it, and the "c" of "channel" is one.
    const struct {
        std::string text;
        std::vector<std::string> problems;
    } cases[] = {
        {"media_id 1234567\nchannel = a\n", {"line 1: expected NAME = VALUE"}},
        {"# ok\nmedia_secret = x\nchannel = a\n", {"line 2: unknown setting media_secret"}},
        {"channel = a\nchannel = b\n", {"line 2: channel is given twice"}},
        {key + " = 1\nchannel = a\n", {"line 1: unknown setting"}},
        {"abcdefghij01234567 = 1\nMEDIA_KEY = " + key + "\nchannel = a\n",
         {"line 1: unknown setting", "line 2: unknown setting"}},
        {"1234567 = x\nchannel = a\n", {"line 1: unknown setting"}},
        {"\xEF\xBB\xBF" "channel = a\n", {}},
        {"\xEF\xBB\xBF" "# a comment first\r\nchannel = a\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ads::RawSettings raw;
        std::vector<std::string> problems;
        // The return value is true only when no line was bad, but the good lines are stored either
        // way.
        EXPECT_EQ(ads::parseSettingsText(c.text, raw, problems), c.problems.empty());
        EXPECT_EQ(problems, c.problems);
        // For the setting given twice this also shows that the first value stays: "a" is kept and
        // "b" is dropped.
        EXPECT_EQ(raw.channel, "a") << "the good lines count";
        // Sixteen characters of the key are enough to look for, so a message that quotes only its
        // beginning fails too.
        for (const std::string& p : problems) EXPECT_EQ(p.find(key.substr(0, 16)), std::string::npos) << p;
    }
}

// The environment wins field by field whatever the file holds: a file with
// a bad line, an unreadable file. Each is one warning, with no value in it.
TEST(AdSettings, TheEnvironmentWinsWhateverTheFileHolds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("adsettings-env-" + std::to_string(::getpid()));
    const fs::path file = dir / "idleshooter" / ads::kSettingsFile;
    const ads::RawSettings good = goodRaw();
    // All five fields are given here, so whatever is wrong with the file can cost a warning but
    // never the settings.
    std::map<std::string, std::string> vars = {
        {"XDG_CONFIG_HOME", dir.string()},        {"IDLESHOOTER_AD_MEDIA_ID", *good.mediaId},
        {"IDLESHOOTER_AD_MEDIA_NAME", *good.mediaName}, {"IDLESHOOTER_AD_MEDIA_KEY", *good.mediaKey},
        {"IDLESHOOTER_AD_CHANNEL", *good.channel}, {"IDLESHOOTER_AD_CLIENT_ID", *good.clientId}};
    auto env = [&vars](const char* n) -> std::optional<std::string> {
        auto it = vars.find(n);
        return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const struct {
        const char* kind;
        std::string text;  // the file's content; "pipe": a named pipe instead
        std::string warning;
    } cases[] = {
        {"unknown line", "media_id = 7654321\n" + *good.mediaKey + " = 1\n",
         file.string() + ": line 2: unknown setting; the line is left out"},
        {"no equals sign", "channel beta\n", file.string() + ": line 1: expected NAME = VALUE; the line is left out"},
        {"pipe", "", file.string() + ": cannot read it (it is a named pipe, not a regular file); it is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(dir);
        fs::create_directories(file.parent_path());
        if (std::string(c.kind) == "pipe") ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else std::ofstream(file) << c.text;
        const ads::SettingsLoad got = ads::loadSettings("idleshooter", env);
        ASSERT_TRUE(got.settings) << got.problem;
        // In the first case the file has a well-formed media_id of 7654321, which must lose to
        // this one.
        EXPECT_EQ(got.settings->mediaId, 1234567) << "the environment over the file";
        EXPECT_EQ(got.settings->mediaKey, *good.mediaKey);
        EXPECT_EQ(got.problem, "");
        // Compares the whole list, so there is exactly one warning for each file, and its text is
        // fixed to the letter.
        EXPECT_EQ(got.warnings, std::vector<std::string>{c.warning});
    }
    // A field only the file gives still counts beside the environment's.
    vars.erase("IDLESHOOTER_AD_CLIENT_ID");
    // The last round left a named pipe here, and opening that for writing would wait for a reader.
    // It has to go before an ordinary file can be written.
    fs::remove(file);
    std::ofstream(file) << "client_id = zzzzzzzzzz01234567\nbogus line\n";
    const ads::SettingsLoad mixed = ads::loadSettings("idleshooter", env);
    ASSERT_TRUE(mixed.settings) << mixed.problem;
    // With its variable erased, the client id can only come from the file, although the line after
    // it is bad and brings the one warning.
    EXPECT_EQ(mixed.settings->clientId, "zzzzzzzzzz01234567");
    EXPECT_EQ(mixed.warnings.size(), 1u);
    fs::remove_all(dir);
}

}  // namespace
