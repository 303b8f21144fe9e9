/*
 * Builds the table of synthesised sound recipes and hands it to the audio engine. tone() and
 * recipe() pack numbers into plain records, recipes() holds one record per effect, and dingyi
 * defines each under its enum number, the same number bofang plays it by. The recipes, the names
 * and the enum are joined by position alone, so an effect has to be added or moved in all three
 * together.
 */
#include "JiaoBen/YinXiao.h"

#include <array>

namespace yinxiao {

namespace {

using eng::Recipe;
using eng::Tone;
using W = eng::Wave;

// The defaults describe a plain tone that starts at once, at full gain, with no noise. Equal
// `from` and `to` give a steady pitch.
Tone tone(W w, float from, float to, float seconds, float delay = 0, float gain = 1, float noise = 0,
          float fall = 2) {
    Tone t;
    t.wave = w;
    t.startHz = from;
    t.endHz = to;
    t.seconds = seconds;
    t.delay = delay;
    t.gain = gain;
    t.noise = noise;
    t.fallPower = fall;
    return t;
}

Recipe recipe(std::initializer_list<Tone> tones, float peak, int voices, float minGap, bool throughHold = false) {
    Recipe r;
    r.tones = tones;
    r.peak = peak;
    r.voices = voices;
    r.minGap = minGap;
    r.throughHold = throughHold;
    return r;
}

// Short and bright enough for a phone's speaker (nothing below about 150 Hz
// carries the sound alone); firing is quiet, as it repeats many times a second.
const std::array<Recipe, Shuliang>& recipes() {
    // One row per YinXiao value, in enum order. The first six have to stay weapons 1 to 6, since
    // kaihuo() counts up from Kaihuo1. A missing row would still compile and leave a default
    // recipe at the end. Delays chain the notes: in the Shengji row they start at 0, 0.07, 0.14
    // and 0.21 s, each a little before the previous one ends, and the last ends at 0.37 s.
    static const std::array<Recipe, Shuliang> r = {
        recipe({tone(W::Square, 950, 520, 0.045f)}, 0.16f, 2, 0.07f),
        recipe({tone(W::Saw, 1500, 1150, 0.06f), tone(W::Sine, 3000, 2400, 0.05f, 0, 0.4f)}, 0.12f, 1, 0.12f),
        recipe({tone(W::Noise, 1, 1, 0.07f, 0, 0.7f, 0, 1.5f), tone(W::Sine, 700, 320, 0.07f, 0, 0.6f)}, 0.14f, 1, 0.1f),
        recipe({tone(W::Square, 330, 140, 0.09f), tone(W::Noise, 1, 1, 0.05f, 0, 0.5f)}, 0.2f, 2, 0.09f),
        recipe({tone(W::Triangle, 480, 960, 0.06f)}, 0.15f, 2, 0.07f),
        recipe({tone(W::Square, 2200, 700, 0.05f, 0, 0.6f, 0.5f), tone(W::Noise, 1, 1, 0.04f, 0, 0.5f)}, 0.13f, 1, 0.12f),
        recipe({tone(W::Noise, 1, 1, 0.025f, 0, 0.6f), tone(W::Square, 520, 340, 0.04f, 0, 0.7f)}, 0.22f, 2, 0.05f),
        recipe({tone(W::Square, 560, 140, 0.13f), tone(W::Noise, 1, 1, 0.09f, 0, 0.8f, 0, 1.5f)}, 0.45f, 3, 0.05f),
        recipe({tone(W::Sine, 1320, 1320, 0.06f), tone(W::Sine, 1760, 1760, 0.1f, 0.05f)}, 0.45f, 2, 0.08f),
        recipe({tone(W::Square, 990, 990, 0.05f, 0, 0.6f), tone(W::Square, 1320, 1320, 0.14f, 0.05f, 0.6f)}, 0.42f, 1,
               0.1f),
        recipe({tone(W::Triangle, 660, 880, 0.07f), tone(W::Triangle, 990, 990, 0.11f, 0.06f)}, 0.5f, 1, 0.06f),
        recipe({tone(W::Square, 300, 220, 0.17f, 0, 1, 0, 1)}, 0.38f, 1, 0.2f),
        recipe({tone(W::Triangle, 523, 523, 0.09f), tone(W::Triangle, 659, 659, 0.09f, 0.07f),
                tone(W::Triangle, 784, 784, 0.09f, 0.14f), tone(W::Triangle, 1047, 1047, 0.16f, 0.21f)},
               0.55f, 1, 0.3f),
        recipe({tone(W::Saw, 220, 880, 0.35f, 0, 0.6f, 0, 1), tone(W::Sine, 440, 1760, 0.4f, 0.05f)}, 0.55f, 1, 0.3f),
        recipe({tone(W::Square, 196, 147, 0.55f, 0, 0.8f, 0, 1), tone(W::Saw, 294, 220, 0.5f, 0.1f, 0.5f),
                tone(W::Noise, 1, 1, 0.3f, 0, 0.2f)},
               0.6f, 1, 0.5f),
        recipe({tone(W::Noise, 1, 1, 0.6f, 0, 1, 0, 1.5f), tone(W::Square, 260, 60, 0.6f, 0, 0.7f)}, 0.7f, 1, 0.4f),
        recipe({tone(W::Saw, 440, 80, 0.5f, 0, 0.8f, 0, 1), tone(W::Noise, 1, 1, 0.3f, 0, 0.5f)}, 0.6f, 1, 0.5f),
        recipe({tone(W::Sine, 330, 990, 0.28f), tone(W::Triangle, 660, 1320, 0.3f, 0.1f)}, 0.55f, 1, 0.3f),
        recipe({tone(W::Sine, 880, 880, 0.05f)}, 0.28f, 1, 0.15f),
        recipe({tone(W::Sine, 500, 820, 0.05f)}, 0.3f, 1, 0.08f),
        recipe({tone(W::Sine, 820, 500, 0.05f)}, 0.3f, 1, 0.08f),
        recipe({tone(W::Triangle, 784, 784, 0.08f), tone(W::Triangle, 1047, 1047, 0.14f, 0.08f)}, 0.45f, 1, 0.3f,
               true),
    };
    return r;
}

}  // namespace

const char* mingcheng(int y) {
    static const char* const names[Shuliang] = {
        "kaihuo1", "kaihuo2", "kaihuo3", "kaihuo4", "kaihuo5", "kaihuo6", "jizhong", "jisha",
        "baoshi", "jinbi", "goumai", "jujue", "shengji", "zaizao", "bossdengchang", "bosssiwang",
        "siwang", "fuhuo", "tishi", "dakai", "guanbi", "guanggao",
    };
    // Shuliang itself and negative numbers get "?", so the count is never used as an index.
    return y >= 0 && y < Shuliang ? names[y] : "?";
}

// A number out of range gets the first recipe, so the reference is always valid; it points into a
// static table.
const eng::Recipe& peifang(YinXiao y) { return recipes()[y >= 0 && y < Shuliang ? y : 0]; }

void dingyi(eng::Audio& audio) {
    for (int i = 0; i < Shuliang; ++i) audio.define(i, recipes()[i]);
}

}  // namespace yinxiao
