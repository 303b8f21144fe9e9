// Sound effects. The game asks for an effect by its number (`Audio::play`)
// as often as it likes; the requests of a frame are gathered and, at the
// frame's end, each asked-for effect starts at most one voice, louder the more
// times it was asked (fifty kills in a frame are one loud kill), within a
// limit of voices per effect sounding at once, a shortest gap between two
// starts, and a limit of new voices a frame.
//
// The sound itself goes to an AudioOutput: NullOutput (headless runs,
// screenshots, scripts: nothing is opened), the window's SDL2_mixer output
// (MixerAudio.h) or the page's WebAudio one (WebAudio.h), a fake in tests. An
// output that cannot open is said once in the log and the game plays on
// silent. While the game is held (an advert's video) every sound stops and no
// new one starts, but for effects marked to sound through the hold; while the
// window is away (`setAway`) the output is paused.
//
// One Audio is installed at a time (`current()`), owned by the app's session
// and gone before the engine.
//
// Depends on: Engine (time, log), Synth. Offers: Audio, AudioOutput,
// NullOutput, Volume and the store of the player's volume.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"

namespace eng {

enum class Volume : uint8_t { Off, Low, Medium, High };
inline constexpr Volume kDefaultVolume = Volume::Medium;
// The output gain of a level (Off 0, High below 1 so a crowd can be louder).
float volumeGain(Volume v);
// "off", "low", "medium", "high": the settings file's words.
const char* volumeName(Volume v);
bool volumeFromName(std::string_view name, Volume& out);

// Where a device's sound goes. Game thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the device; false with the reason when there is none.
    virtual bool open(std::string& why) = 0;
    // Keeps the samples of effect `id` (16-bit mono at `rate`).
    virtual void load(int id, const std::vector<int16_t>& samples, int rate) = 0;
    // Starts one voice of `id` at `gain` (0 to 1 of the samples as made).
    virtual void start(int id, float gain) = 0;
    virtual void stopAll() = 0;
    // Paused: nothing is heard until resumed (the window is away).
    virtual void setPaused(bool paused) = 0;
    // A device that makes sound (the null output is not one).
    virtual bool real() const { return true; }
};

// Opens nothing and plays nothing.
class NullOutput final : public AudioOutput {
public:
    bool open(std::string&) override { return true; }
    void load(int, const std::vector<int16_t>&, int) override {}
    void start(int, float) override {}
    void stopAll() override {}
    void setPaused(bool) override {}
    bool real() const override { return false; }
};

// Keeps the player's volume outside the save: a settings file natively
// (AudioSettings.h), the page's localStorage in the browser.
class VolumeStore {
public:
    virtual ~VolumeStore() = default;
    // The kept level; none when nothing (readable) is kept.
    virtual std::optional<Volume> load(std::string& warning) = 0;
    virtual bool save(Volume v, std::string& why) = 0;
};

class Audio {
public:
    static constexpr int kRate = 22050;
    static constexpr int kFrameVoices = 6;  // new voices a frame, all effects together
    static constexpr float kMaxCrowd = 1.6f; // the most a frame's repeats raise an effect

    // Opens the output (a failure is one warning; the game plays on silent)
    // and reads the volume from `volumes` (none: medium, kept in memory only).
    Audio(Engine& engine, std::unique_ptr<AudioOutput> output, std::unique_ptr<VolumeStore> volumes = {});
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The installed instance, or nullptr.
    static Audio* current();
    // Asks the installed instance for effect `id` this frame; nothing without one.
    static void play(int id);

    // Makes the samples of effect `id` (0 to 255) from `r` and hands them to
    // the output. When a frame asks for more effects than it starts, the
    // higher numbers win: number the busy effects (firing, hits) low.
    void define(int id, const Recipe& r);
    void request(int id);
    // Requests of `id` so far this frame.
    int requested(int id) const;
    // Starts this frame's voices; the front end calls it after each frame
    // with the frame's unscaled time.
    void endFrame(float dt);

    Volume volume() const { return volume_; }
    // Takes effect at once and is kept in the volume store.
    void setVolume(Volume v);
    // The window minimised or out of focus, the tab hidden.
    void setAway(bool away);
    bool away() const { return away_; }
    // Whether the output opened and makes sound.
    bool sounding() const { return open_ && output_->real(); }

    // Voices started since the last call, oldest first (for the driver's `sounds`).
    struct Started {
        int id;
        float gain;
    };
    std::vector<Started> takeStarted();

private:
    struct Effect {
        bool defined = false;
        Recipe recipe;
        double seconds = 0;            // length of the samples
        std::vector<double> endsAt;    // the voices sounding, by when they end
        double lastStart = -1e9;
        int asked = 0;                 // this frame
    };
    Effect* effect(int id);
    void stopAll();

    Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<VolumeStore> volumes_;
    std::vector<Effect> effects_;
    std::vector<Started> started_;
    Volume volume_ = kDefaultVolume;
    double now_ = 0;
    bool open_ = false, away_ = false, held_ = false;
    Audio* previous_ = nullptr;
};

}  // namespace eng
