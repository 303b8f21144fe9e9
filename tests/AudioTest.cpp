// The audio layer on a fake device: a frame's repeats make one louder voice,
// the limits per effect and per frame, the volume, the hold and the window
// going away; the synthesised samples; the sound settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"
#include "tests/FakeAudio.h"

namespace {

using eng::Audio;
using eng::Recipe;
using eng::Tone;
using eng::Volume;

// The recipe holds a single square tone falling from 800 to 400 Hz, which the sweep test at the
// end relies on. By default it has no gap between starts, and the hold silences it.
Recipe beep(float seconds, int voices, float minGap = 0, bool throughHold = false) {
    Recipe r;
    Tone t;
    t.wave = eng::Wave::Square;
    t.startHz = 800;
    t.endHz = 400;
    t.seconds = seconds;
    r.tones = {t};
    r.voices = voices;
    r.minGap = minGap;
    r.throughHold = throughHold;
    return r;
}

// Keeps the level in an optional that belongs to the test, so the test can read what was saved
// after the store itself has been moved into Audio.
class MemoryVolumes final : public eng::VolumeStore {
public:
    explicit MemoryVolumes(std::optional<Volume>* kept) : kept_(kept) {}
    // An empty optional stands for nothing kept yet. The error string stays untouched, so this
    // store gives no reason to warn.
    std::optional<Volume> load(std::string&) override { return *kept_; }
    bool save(Volume v, std::string&) override {
        *kept_ = v;
        return true;
    }

private:
    std::optional<Volume>* kept_;
};

class AudioTest : public ::testing::Test {
protected:
    // Builds a fresh Audio on a fake device; `opens` false plays a machine without sound. The
    // reset comes first because the assignment alone would construct the new Audio while the old
    // one is still alive and destroy the old one afterwards.
    void make(bool opens = true, std::unique_ptr<eng::VolumeStore> volumes = {}) {
        audio.reset();
        // The log is shared with the fake output, so it stays readable here after the output is
        // moved into Audio. A new one per make() starts the counts from zero.
        log = std::make_shared<test::AudioLog>();
        audio = std::make_unique<Audio>(engine, std::make_unique<test::FakeOutput>(log, opens), std::move(volumes));
        // Each effect brings out one limit: the kill has three voices and no gap, the shot a 0.07
        // s gap longer than its 0.05 s sound, and the card plays through the hold.
        audio->define(kKill, beep(0.12f, 3));
        audio->define(kShot, beep(0.05f, 2, 0.07f));
        audio->define(kCard, beep(0.2f, 1, 0, true));
    }
    void SetUp() override { make(); }
    // Audio::play just asks; the voices start in endFrame. So a test plays first, calls frame()
    // and then reads the log.
    void frame(float dt = 1.0f / 60) {
        engine.runFrame(dt);
        audio->endFrame(dt);
    }

    static constexpr int kKill = 0, kShot = 1, kCard = 5;
    // Declared before `audio`, so it is destroyed after it: Audio is built on this engine.
    eng::Engine engine;
    std::shared_ptr<test::AudioLog> log;
    std::unique_ptr<Audio> audio;
};

TEST_F(AudioTest, FiftyRequestsInAFrameAreOneLouderVoice) {
    Audio::play(kKill);
    frame();
    ASSERT_EQ(log->count(kKill), 1);
    const float one = log->started.back().gain;
    // A single request carries no crowd boost, so its gain is the volume's own and serves as the
    // measure for the fifty below.
    EXPECT_FLOAT_EQ(one, eng::volumeGain(eng::kDefaultVolume));

    for (int i = 0; i < 50; ++i) Audio::play(kKill);
    frame();
    ASSERT_EQ(log->count(kKill), 2) << "fifty kills in one frame start one voice";
    EXPECT_GT(log->started.back().gain, one);
    // The boost is capped at kMaxCrowd times a single request; the small addend allows for float
    // rounding.
    EXPECT_LE(log->started.back().gain, one * Audio::kMaxCrowd + 1e-6f);
    EXPECT_EQ(audio->requested(kKill), 0) << "a frame's requests go with it";
}

TEST_F(AudioTest, VoicesPerEffectAndGapsBetweenStarts) {
    // A kill asked for every frame: at most its three voices sound at once,
    // a new one only once an old one has ended.
    for (int f = 0; f < 6; ++f) {
        // Six frames last 0.1 s, less than the 0.12 s of one voice, so none has ended by the last
        // request and the count stands at exactly three.
        Audio::play(kKill);
        frame();
    }
    EXPECT_EQ(log->count(kKill), 3);
    for (int f = 0; f < 60; ++f) {
        Audio::play(kKill);
        frame();
    }
    // 66 frames of 1/60 s, 0.12 s voices three at a time: about 3 per 0.12 s.
    EXPECT_LE(log->count(kKill), 3 + 3 * (66.0 / 60) / 0.12 + 1);
    // Voices that were not given back after ending would leave the count at 3. The upper bound
    // above comes to 3 + 27.5 + 1 = 31.5.
    EXPECT_GT(log->count(kKill), 10);

    // Firing asked for every frame starts a voice at most every 0.07 s.
    const size_t before = log->started.size();
    for (int f = 0; f < 60; ++f) {
        Audio::play(kShot);
        frame();
    }
    const int shots = log->count(kShot);
    // One second of requests: 0.07 s is 4.2 frames, so a start falls on about every fifth frame,
    // some 12 in all. The two-voice limit does not interfere, as a 0.05 s voice ends before the
    // next may start.
    EXPECT_GE(shots, 10);
    EXPECT_LE(shots, 15);
    EXPECT_GT(log->started.size(), before);
}

TEST_F(AudioTest, NoMoreThanTheFrameLimitOfNewVoices) {
    // Ten different effects with two voices each, asked for once: their own limits are not
    // reached, so what holds them back is the limit per frame.
    for (int id = 10; id < 20; ++id) audio->define(id, beep(0.05f, 2));
    for (int id = 10; id < 20; ++id) Audio::play(id);
    frame();
    ASSERT_EQ(static_cast<int>(log->started.size()), Audio::kFrameVoices);
    EXPECT_EQ(log->started.front().id, 19) << "the higher numbers go first";
    // The starts run down from 19 without a gap, so with a limit of n the last one is 19 - (n - 1)
    // = 20 - n.
    EXPECT_EQ(log->started.back().id, 20 - Audio::kFrameVoices);
}

TEST_F(AudioTest, VolumeScalesSilencesAndIsKept) {
    std::optional<Volume> kept = Volume::Low;
    make(true, std::make_unique<MemoryVolumes>(&kept));
    EXPECT_EQ(audio->volume(), Volume::Low) << "the kept level is read at start";
    float last = -1;
    for (Volume v : {Volume::Off, Volume::Low, Volume::Medium, Volume::High}) {
        // Setting the level must reach the store at once, as `kept` is checked before any frame
        // runs.
        audio->setVolume(v);
        EXPECT_EQ(kept, v);
        // Emptied for each level, so that started[0] below is the voice of this level.
        log->started.clear();
        Audio::play(kKill);
        // A whole second is far longer than the 0.12 s kill, so voices of the levels before do not
        // pile up.
        frame(1);
        if (v == Volume::Off) {
            EXPECT_TRUE(log->started.empty()) << "off plays nothing";
            continue;
        }
        ASSERT_EQ(log->started.size(), 1u);
        EXPECT_GT(log->started[0].gain, last);
        EXPECT_LE(log->started[0].gain, 1.0f);
        last = log->started[0].gain;
    }
    // Counted just before the change, because the loop itself began by switching to Off. The level
    // is High here.
    const int stops = log->stops;
    audio->setVolume(Volume::Off);
    EXPECT_EQ(log->stops, stops + 1) << "turning it off stops what sounds";
}

TEST_F(AudioTest, TheHoldStopsTheGamesSoundsButNotTheCards) {
    Audio::play(kKill);
    frame();
    engine.time().held = true;
    Audio::play(kKill);
    // Both are asked for in the same held frame, so their recipes alone decide: the card has
    // throughHold, the kill does not.
    Audio::play(kCard);
    frame();
    EXPECT_EQ(log->stops, 1);
    EXPECT_EQ(log->count(kKill), 1) << "nothing of the game starts under a video";
    EXPECT_EQ(log->count(kCard), 1);
    engine.time().held = false;
    Audio::play(kKill);
    frame(1);
    // Two in all: the one before the hold and the one after it.
    EXPECT_EQ(log->count(kKill), 2);
}

TEST_F(AudioTest, AwayPausesTheDeviceAndDropsRequests) {
    audio->setAway(true);
    EXPECT_TRUE(log->paused);
    Audio::play(kKill);
    // This frame runs while away, so the request is used up without a voice.
    frame();
    EXPECT_EQ(log->count(kKill), 0);
    audio->setAway(false);
    EXPECT_FALSE(log->paused);
    Audio::play(kKill);
    frame();
    EXPECT_EQ(log->count(kKill), 1);
}

TEST_F(AudioTest, NoDeviceIsOneWarningAndSilence) {
    // Empties the engine's log of whatever SetUp wrote, so that the lines counted below come from
    // make(false) alone.
    engine.log().take();
    make(false);
    const auto lines = engine.log().take();
    int warnings = 0;
    for (const auto& l : lines) warnings += l.text.find("no sound") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(audio->sounding());
    // The three effects are still defined, but none of them is loaded into a device that did not
    // open.
    EXPECT_TRUE(log->loaded.empty());
    for (int f = 0; f < 10; ++f) {
        Audio::play(kKill);
        frame();
    }
    EXPECT_TRUE(log->started.empty());
    // The earlier take() removed the warning, so ten silent frames must add no line at all.
    EXPECT_EQ(engine.log().take().size(), 0u) << "said once";
}

TEST_F(AudioTest, OnlyTheInstalledOneIsCurrent) {
    EXPECT_EQ(Audio::current(), audio.get());
    audio.reset();
    EXPECT_EQ(Audio::current(), nullptr);
    Audio::play(kKill);  // nothing installed: nothing happens
}

TEST(Synth, SamplesHaveTheLengthPeakAndSweep) {
    Recipe r = beep(0.1f, 1);
    r.peak = 0.5f;
    const auto s = eng::synthesize(r, 22050);
    // 0.1 s at 22,050 samples a second is 2,205 samples.
    ASSERT_EQ(s.size(), 2205u);
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    // Half of full scale is 16,383.5; two steps either way are left for rounding and for samples
    // that just miss the crest.
    EXPECT_NEAR(peak, 0.5 * 32767, 2);
    EXPECT_EQ(s, eng::synthesize(r, 22050)) << "the same numbers give the same samples";
    // The sweep from 800 down to 400 Hz: more sign changes in the first half.
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        // A crossing is a pair of neighbours of different sign, with zero counted as positive.
        for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    EXPECT_GT(crossings(0, 1100), crossings(1100, 2200));
    // It falls to silence at the end, and a delayed tone lengthens the effect.
    EXPECT_LT(std::abs(int(s.back())), 200);
    Tone late = r.tones[0];
    late.delay = 0.1f;
    r.tones.push_back(late);
    // The second tone starts at 0.1 s and lasts 0.1 s, so the effect ends at 0.2 s: 4,410 samples,
    // the end of the last tone rather than the sum of the tones' own lengths.
    EXPECT_EQ(eng::synthesize(r, 22050).size(), 4410u);
    EXPECT_TRUE(eng::synthesize(Recipe{}, 22050).empty());
}

TEST(SoundSettings, FileTextAndStore) {
    struct Case {
        const char* text;
        std::optional<Volume> want;
        bool warns;
    };
    // A byte order mark, comments, CRLF and stray spaces are accepted. An unknown value gives a
    // warning and no level; an unknown key gives a warning, but the lines after it still count.
    const Case cases[] = {
        {"effects = high\n", Volume::High, false},
        {"\xEF\xBB\xBF# mine\neffects=off\r\n", Volume::Off, false},
        {"  effects =  low  ", Volume::Low, false},
        {"effects = loud\n", std::nullopt, true},
        {"volume = high\neffects = medium\n", Volume::Medium, true},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        std::string warning;
        EXPECT_EQ(eng::parseSoundSettings(c.text, warning), c.want) << c.text;
        EXPECT_EQ(!warning.empty(), c.warns) << c.text;
    }
    // What the game writes must read back as the same level.
    for (Volume v : {Volume::Off, Volume::Low, Volume::Medium, Volume::High}) {
        std::string w;
        EXPECT_EQ(eng::parseSoundSettings(eng::soundSettingsText(v), w), v);
    }

    // The path takes its environment through a function, so the test needs no change to the
    // process's own variables.
    auto env = [](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "XDG_CONFIG_HOME") return std::string("/cfg");
        return std::nullopt;
    };
    EXPECT_EQ(eng::soundSettingsPath("game", env), "/cfg/game/sound.conf");

    // The process id keeps test processes running side by side out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("soundsettings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Neither folder of this path exists yet, so the save below has to create them.
    eng::FileVolumeStore store((dir / "idleshooter" / "sound.conf").string());
    std::string why;
    EXPECT_EQ(store.load(why), std::nullopt);
    EXPECT_TRUE(why.empty()) << "no file is no warning";
    ASSERT_TRUE(store.save(Volume::Low, why)) << why;
    EXPECT_EQ(store.load(why), Volume::Low);
    std::filesystem::remove(store.path());
    std::filesystem::create_directory(store.path());  // a folder where the file should be
    EXPECT_EQ(store.load(why), std::nullopt);
    EXPECT_FALSE(why.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
