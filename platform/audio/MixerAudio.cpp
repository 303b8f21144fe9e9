// The window's sound: SDL2_mixer on SDL's audio device (SDL_AUDIODRIVER picks
// the driver; "disk" writes the mix to a file, for tests).
#include <SDL.h>
#include <SDL_mixer.h>

#include <vector>

#include "platform/audio/AudioSettings.h"
#include "platform/audio/DeviceAudio.h"

namespace eng {

namespace {

// The number of mixing channels, so the most effects that can sound at the same time.
constexpr int kChannels = 24;

class MixerOutput final : public AudioOutput {
public:
    ~MixerOutput() override {
        if (!open_) return;
        // Playback stops before the chunks are freed, and the chunks go before data_, which is
        // destroyed only after this body has run.
        Mix_HaltChannel(-1);
        for (Mix_Chunk* c : chunks_)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(std::string& why) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = std::string("no audio device (") + SDL_GetError() + ")";
            return false;
        }
        // No changes allowed: SDL converts to the device, so our samples are the chunks' format.
        if (Mix_OpenAudioDevice(Audio::kRate, AUDIO_S16SYS, 1, 512, nullptr, 0) != 0) {
            why = std::string("the audio device does not open (") + Mix_GetError() + ")";
            // Undoes the SDL start above; open_ stays false, so the destructor and the other
            // methods do nothing.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        open_ = true;
        return true;
    }

    void load(int id, const std::vector<int16_t>& samples, int) override {
        if (!open_ || id < 0 || samples.empty()) return;
        if (id >= static_cast<int>(chunks_.size())) {
            // Growing data_ moves the inner vectors but not their sample buffers, so chunks made
            // earlier still point at valid samples.
            chunks_.resize(id + 1, nullptr);
            data_.resize(id + 1);
        }
        // Freeing a chunk also halts the channels playing it, so this must come before its samples
        // are replaced on the next line.
        if (chunks_[id]) Mix_FreeChunk(chunks_[id]);
        data_[id] = samples;  // the chunk points into it
        chunks_[id] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(data_[id].data()),
                                        static_cast<Uint32>(data_[id].size() * sizeof(int16_t)));
    }

    void start(int id, float gain) override {
        if (!open_ || id < 0 || id >= static_cast<int>(chunks_.size()) || !chunks_[id]) return;
        // -1 asks for a free channel; when all are busy the result is -1 and the sound is dropped.
        const int ch = Mix_PlayChannel(-1, chunks_[id], 0);
        // A channel keeps its volume from one sound to the next, so every start sets it. With a
        // maximum of 128, a gain of 0.25 gives 32.
        if (ch >= 0) Mix_Volume(ch, static_cast<int>(gain * MIX_MAX_VOLUME + 0.5f));
    }

    void stopAll() override {
        if (open_) Mix_HaltChannel(-1);
    }

    void setPaused(bool paused) override {
        if (!open_) return;
        if (paused) Mix_Pause(-1);
        else Mix_Resume(-1);
    }

private:
    bool open_ = false;
    std::vector<Mix_Chunk*> chunks_;
    std::vector<std::vector<int16_t>> data_;
};

}  // namespace

std::unique_ptr<AudioOutput> makeDeviceOutput() { return std::make_unique<MixerOutput>(); }

std::unique_ptr<VolumeStore> makePlayerVolumeStore(const std::string& app) {
    return std::make_unique<FileVolumeStore>(soundSettingsPath(app));
}

}  // namespace eng
