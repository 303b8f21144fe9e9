// The game's sound effects: their numbers, how each is made (a few tones,
// see platform/audio/Synth.h) and the one-line calls the game makes at its
// event points. Without an installed eng::Audio every call does nothing.
#pragma once

#include <cstdint>

#include "platform/audio/Audio.h"

namespace yinxiao {

enum YinXiao : int {
    Kaihuo1,  // firing: normal rounds
    Kaihuo2,  // the laser's tick
    Kaihuo3,  // the blade
    Kaihuo4,  // explosive rounds
    Kaihuo5,  // the whirlwind
    Kaihuo6,  // the lightning's tick
    Jizhong,  // an enemy hit
    Jisha,    // a kill
    Baoshi,   // gems picked up
    Jinbi,    // coins paid out
    Goumai,   // a purchase
    Jujue,    // a refused purchase
    Shengji,  // a level up
    Zaizao,   // re-creation, rebirth, reincarnation
    Bossdengchang,  // the boss arrives
    Bosssiwang,     // the boss dies
    Siwang,   // the craft dies
    Fuhuo,    // a revive
    Tishi,    // a toast
    Dakai,    // a panel opens
    Guanbi,   // a panel closes
    Guanggao, // the advert card
    Shuliang, // how many
};

// The effect's name in lower case ("jisha"), for the scenario driver.
const char* mingcheng(int y);
// Makes every effect's samples on `audio`.
void dingyi(eng::Audio& audio);
const eng::Recipe& peifang(YinXiao y);

inline void bofang(YinXiao y) { eng::Audio::play(y); }
// Firing of weapon `wuqi` (1 to 6).
inline void kaihuo(int32_t wuqi) {
    if (wuqi >= 1 && wuqi <= 6) eng::Audio::play(Kaihuo1 + (wuqi - 1));
}
// Toasts asked for so far this frame, so a press that only told a toast reads as refused.
inline int tishiShu() {
    eng::Audio* a = eng::Audio::current();
    return a ? a->requested(Tishi) : 0;
}

}  // namespace yinxiao
