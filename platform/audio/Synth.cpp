/*
 * Turns a recipe's tones into 16-bit samples. Each tone is written into a shared float buffer at
 * its own delay, and the finished sum is scaled so that its loudest sample meets the recipe's
 * peak. The noise generator starts from the same state on each call, so noisy effects come out the
 * same every time.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small generator of its own: the game's random numbers are not touched.
struct Noise {
    // The state must not be zero: the shifts and xors below would then give zero for ever.
    uint32_t s = 0x9e3779b9u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

float waveAt(Wave w, double phase, Noise& n) {
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * p));
        case Wave::Square: return p < 0.5 ? 1.0f : -1.0f;
        // Rises from -1 at p = 0 to 1 at p = 0.5 and falls back to -1.
        case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Saw: return static_cast<float>(2 * p - 1);
        case Wave::Noise: return n.next();
    }
    return 0;
}

}  // namespace

std::vector<int16_t> synthesize(const Recipe& r, int rate) {
    if (rate <= 0) return {};
    double length = 0;
    for (const Tone& t : r.tones) length = std::max(length, double(t.delay) + std::max(0.0f, t.seconds));
    // Effects are cut at four seconds; a rate of 44100 gives at most 176400 samples.
    const size_t count = static_cast<size_t>(std::min(length, 4.0) * rate);
    std::vector<float> mix(count, 0.0f);
    Noise noise;
    for (const Tone& t : r.tones) {
        const size_t from = static_cast<size_t>(std::max(0.0f, t.delay) * rate);
        const size_t n = static_cast<size_t>(std::max(0.0f, t.seconds) * rate);
        // A sweep needs two positive pitches; otherwise the ratio of 1 holds the start pitch.
        const double ratio = t.startHz > 0 && t.endHz > 0 ? double(t.endHz) / t.startHz : 1.0;
        double phase = 0;
        for (size_t i = 0; i < n && from + i < count; ++i) {
            const double u = double(i) / double(n);  // 0 to 1 over the tone
            // Going from 400 to 100 Hz the ratio is 0.25, so halfway the pitch is 400 * 0.5 = 200
            // Hz.
            const double hz = t.startHz * std::pow(ratio, u);
            // Adding up the phase keeps the wave continuous while the pitch changes.
            phase += hz / rate;
            const double at = double(i) / rate;
            double env = t.attack > 0 && at < t.attack ? at / t.attack : 1.0;
            env *= std::pow(1.0 - u, std::max(0.1f, t.fallPower));
            float v = waveAt(t.wave, phase, noise);
            if (t.noise > 0) v = v * (1 - t.noise) + noise.next() * t.noise;
            mix[from + i] += static_cast<float>(v * env * t.gain);
        }
    }
    float loudest = 0;
    for (float v : mix) loudest = std::max(loudest, std::fabs(v));
    // A sum that reaches 2.0 with a peak of 0.6 is scaled by 0.3. A silent mix gets 0, which
    // avoids dividing by zero.
    const float scale = loudest > 0 ? std::clamp(r.peak, 0.0f, 1.0f) / loudest : 0.0f;
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * scale, -1.0f, 1.0f) * 32767.0f));
    return out;
}

}  // namespace eng
