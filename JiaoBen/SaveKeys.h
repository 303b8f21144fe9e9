// Every value the game saves, one row a store key: its type, where it loads,
// its new game's value, when it is written, whether reincarnation keeps it
// and the values the game itself can give it. The load, the 2-second save,
// reincarnation and the save code's check all walk these rows; every other
// read or write names its row by `Cun`, never by the key's text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/store/Store.h"

class ZidanButton;

namespace cundang {

// One a row, in the table's order.
enum class Cun : uint8_t {
    guankancishu, jin, shadishu, lvbaoshi,
    zisuhuafei, fashejiange, shuadihuafei, shuadijiange, shanghaihuafei, shanghai, gongjidengji,
    direndengji, zhuanshengcishu, zhuanshengcishu1, zhuan, zhuanshengguaiwu,
    wuqi, isqianghua01, isqianghua02, isqianghua03, isqianghua04, isqianghua05, isqianghua06,
    shuangbeishijian, time6,
    playdengji, playjingyan,
    jinengjinbidianshu, jinengshaguaidianshu, jinengbaoshidianshu, jinengxixuedianshu,
    jinengzhuanshengbaoliudianshu, jinengsiwangbaoliudianshu, jinengjingyandianshu, jinenggongjidianshu,
    yiyongjinengdian,
    isliaojipanduan, isqianghualiaoji, islingqumofazhen,
    zhenshangcishu1000, zhenshangcishu2000, zhenshang2000, zhuanshengzhenshang,
    playzonghp, playhp, playxixue,
    guaiwushuliang, xueliang, tuichutime,
    count
};

using Type = eng::StoreEntry::Type;

// When the game writes the key: in the 2-second save, at once (a purchase,
// a restart, the class that owns it), or both.
enum class Written : uint8_t { Periodic = 1, AtOnce = 2, Both = 3 };

// Who reads the key into the game: the manager at its start, or the class
// that owns the value, at its own moment.
enum class Loads : uint8_t { Manager, ItsClass };

// Where the value lives in a running game: an int or a float of the live
// manager, launcher, spawner or craft; both empty when that one is not there
// (or the row's class reads and writes it itself).
struct Slot {
    int32_t* i = nullptr;
    float* f = nullptr;
};

struct Row {
    Cun id;
    const char* key;
    Type type;
    const char* member;  // the field it loads into, for readers
    double def;          // a new game's value
    Written written;
    bool kept;  // reincarnation keeps it
    Loads loads;
    // The values the game can give it; anything else reads as the nearest of
    // them (a NaN as `def`).
    double lo, hi;
    Slot (*slot)(ZidanButton&);
};

std::span<const Row> rows();
const Row& row(Cun c);
// The row of a key's text; nullptr for a key the game never uses.
const Row* find(std::string_view key);
inline const char* key(Cun c) { return row(c).key; }

// Reads with the row's default. A value outside the row's range (only a
// damaged or edited save holds one) reads as the nearest inside it, a NaN or
// infinity as the default, with one line in the log naming the key. A read
// or write of the other type than the row's does nothing (the table test
// keeps every call to its row's type).
int32_t readInt(const eng::Store& st, Cun c);
float readFloat(const eng::Store& st, Cun c);
void write(eng::Store& st, Cun c, int32_t v);
void write(eng::Store& st, Cun c, float v);

// The nearest value the game can give the row's key.
int32_t inRange(const Row& r, int32_t v);
float inRange(const Row& r, float v);
// The check of a save code's values (eng::SaveCodeCheck): puts each known
// key's value in its range and names the keys it changed.
std::vector<std::string> checkSaveCode(std::vector<eng::StoreEntry>& entries);

// The manager's start: every row it loads, into its slot.
void loadManagerRows(const eng::Store& st, ZidanButton& zb);
// The 2-second save: every periodic row whose slot is there.
void writePeriodic(eng::Store& st, ZidanButton& zb);
// Reincarnation: every kept row, from its slot (after the delete-all).
void writeKept(eng::Store& st, ZidanButton& zb);

}  // namespace cundang
