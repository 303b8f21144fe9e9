/*
 * Gathers the sound requests of a frame into a few voices for the output. play and request only
 * raise a counter in the effect; endFrame empties the counters and decides which effects start.
 * Its clock is the sum of the frame times it is given, and the voices still sounding are estimated
 * from sample lengths on that clock, so stopAll has to clear those estimates along with the
 * output.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
Audio* g_current = nullptr;
constexpr int kMaxEffects = 256;
}  // namespace

float volumeGain(Volume v) {
    switch (v) {
        case Volume::Off: return 0.0f;
        case Volume::Low: return 0.3f;
        case Volume::Medium: return 0.6f;
        case Volume::High: return 0.9f;
    }
    return 0.0f;
}

const char* volumeName(Volume v) {
    switch (v) {
        case Volume::Off: return "off";
        case Volume::Low: return "low";
        case Volume::Medium: return "medium";
        case Volume::High: return "high";
    }
    return "medium";
}

bool volumeFromName(std::string_view name, Volume& out) {
    for (Volume v : {Volume::Off, Volume::Low, Volume::Medium, Volume::High})
        if (name == volumeName(v)) {
            out = v;
            return true;
        }
    return false;
}

Audio::Audio(Engine& engine, std::unique_ptr<AudioOutput> output, std::unique_ptr<VolumeStore> volumes)
    : engine_(engine), output_(output ? std::move(output) : std::make_unique<NullOutput>()),
      volumes_(std::move(volumes)), previous_(g_current) {
    g_current = this;
    if (volumes_) {
        std::string warning;
        if (std::optional<Volume> v = volumes_->load(warning)) volume_ = *v;
        if (!warning.empty()) engine_.log().warning("sound settings: " + warning);
    }
    std::string why;
    open_ = output_->open(why);
    if (!open_) engine_.log().warning("no sound: " + why + "; the game plays on without it");
}

Audio::~Audio() {
    if (open_) output_->stopAll();
    if (g_current == this) g_current = previous_;
}

Audio* Audio::current() { return g_current; }

void Audio::play(int id) {
    if (g_current) g_current->request(id);
}

Audio::Effect* Audio::effect(int id) {
    if (id < 0 || id >= static_cast<int>(effects_.size()) || !effects_[id].defined) return nullptr;
    return &effects_[id];
}

void Audio::define(int id, const Recipe& r) {
    if (id < 0 || id >= kMaxEffects) return;
    if (id >= static_cast<int>(effects_.size())) effects_.resize(id + 1);
    Effect& e = effects_[id];
    // Defining an id again starts it afresh, dropping its pending requests and the record of its
    // voices and last start.
    e = Effect{};
    e.defined = true;
    e.recipe = r;
    std::vector<int16_t> samples = synthesize(r, kRate);
    e.seconds = double(samples.size()) / kRate;
    if (open_) output_->load(id, samples, kRate);
}

void Audio::request(int id) {
    if (Effect* e = effect(id)) e->asked = e->asked < 1000000 ? e->asked + 1 : e->asked;
}

int Audio::requested(int id) const {
    return id >= 0 && id < static_cast<int>(effects_.size()) ? effects_[id].asked : 0;
}

void Audio::endFrame(float dt) {
    if (std::isfinite(dt) && dt > 0) now_ += dt;
    const bool held = engine_.time().held;
    // Only on the frame the hold begins; stopping on later ones would cut the effects that may
    // sound through it.
    if (held && !held_) stopAll();
    held_ = held;
    const bool silent = volume_ == Volume::Off || away_ || !open_;
    int voices = 0;
    // Higher numbers first: the game numbers its rare, telling effects after its busy ones.
    for (size_t id = effects_.size(); id-- > 0;) {
        Effect& e = effects_[id];
        const int asked = e.asked;
        // Cleared before any of the skips below, so a request that cannot start now is dropped and
        // does not sound late.
        e.asked = 0;
        std::erase_if(e.endsAt, [this](double end) { return end <= now_; });
        if (asked == 0 || silent || (held && !e.recipe.throughHold)) continue;
        if (voices >= kFrameVoices || static_cast<int>(e.endsAt.size()) >= e.recipe.voices) continue;
        if (now_ - e.lastStart < e.recipe.minGap) continue;
        // Repeats of a frame make one voice, louder by a step each doubling.
        const float crowd = std::min(kMaxCrowd, 1.0f + 0.2f * std::log2(static_cast<float>(asked)));
        // One request gives a crowd of 1, two give 1.2, four 1.4, and eight or more the cap of
        // 1.6. At High, eight make 0.9 * 1.6 = 1.44, held to 1.
        const float gain = std::min(1.0f, volumeGain(volume_) * crowd);
        output_->start(static_cast<int>(id), gain);
        started_.push_back({static_cast<int>(id), gain});
        // Keeps the list bounded when nobody calls takeStarted; the oldest 2048 go.
        if (started_.size() > 4096) started_.erase(started_.begin(), started_.begin() + 2048);
        e.endsAt.push_back(now_ + e.seconds);
        e.lastStart = now_;
        ++voices;
    }
}

// The level changes before it is saved, so a failed save still leaves it in force for this run.
// Voices already sounding are not given a new gain; only Off acts on them, by stopping them.
void Audio::setVolume(Volume v) {
    if (v == volume_) return;
    volume_ = v;
    if (v == Volume::Off) stopAll();
    if (!volumes_) return;
    std::string why;
    if (!volumes_->save(v, why)) engine_.log().warning("sound settings not kept: " + why);
}

void Audio::setAway(bool away) {
    if (away == away_) return;
    away_ = away;
    if (open_) output_->setPaused(away);
}

void Audio::stopAll() {
    if (open_) output_->stopAll();
    // lastStart stays, so the shortest gap still counts after a stop.
    for (Effect& e : effects_) e.endsAt.clear();
}

std::vector<Audio::Started> Audio::takeStarted() {
    std::vector<Started> out;
    out.swap(started_);
    return out;
}

}  // namespace eng
