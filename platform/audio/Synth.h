// Sound effects made from a few numbers at start-up: each effect is one or
// more tones (a waveform, a pitch sweep, an envelope, some noise), summed and
// scaled to a peak. Nothing is read from files, so the window and the page
// play the same samples.
//
// Depends on: nothing. Offers: Tone, Recipe, synthesize.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

enum class Wave : uint8_t { Sine, Square, Triangle, Saw, Noise };

struct Tone {
    Wave wave = Wave::Square;
    float startHz = 440, endHz = 440;  // an exponential sweep over the tone
    float seconds = 0.1f;
    float delay = 0;       // from the start of the effect
    float attack = 0.004f; // a linear rise, then a fall to silence at the end
    float fallPower = 2;   // 1: a straight fall; higher falls faster at first
    float noise = 0;       // how much of the tone is noise instead (0 to 1)
    float gain = 1;        // against the other tones of the effect
};

struct Recipe {
    std::vector<Tone> tones;
    float peak = 0.6f;  // the loudest sample, 0 to 1 of full scale
    int voices = 2;     // at most this many sounding at once
    float minGap = 0;   // seconds between two starts; more requests wait
    bool throughHold = false;  // sounds while the game is held (the advert card's own)
};

// The effect as signed 16-bit mono samples at `rate`; the same numbers give
// the same samples on every machine.
std::vector<int16_t> synthesize(const Recipe& r, int rate);

}  // namespace eng
