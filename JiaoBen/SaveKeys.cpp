/*
 * Drives loading, saving and range checks of the game's progress from one constexpr table, in
 * which a row ties a save key to its type, new-game value, limits and live field. Reads fetch by
 * key with the row's default as fallback and clamp the result; writes store the value as it is, so
 * the limits act on the way in. Bulk loads and writes walk the table and reach the fields through
 * each row's slot function, passing over rows whose slot is empty. Classes that look after their
 * own keys call the single reads and writes instead. The manager's load has to come before any
 * bulk write, which copies whatever the fields hold at that moment.
 */
#include "JiaoBen/SaveKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"

namespace cundang {

namespace {

// Limits are kept as doubles because a double holds every int32_t and every float exactly, so int
// and float rows can share the same default, lowest and highest columns.
constexpr double kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();
constexpr double kFloatMax = std::numeric_limits<float>::max();

using Z = ZidanButton;
constexpr Written P = Written::Periodic, A = Written::AtOnce, B = Written::Both;
constexpr Loads M = Loads::Manager, C = Loads::ItsClass;
constexpr Type I = Type::Int, F = Type::Float;

// Fills the pointer that matches the field's type and leaves the other null. The bulk loops tell
// from this which of the int and float calls to use, so the field's C++ type must agree with the
// type column of its row.
template <class T>
Slot slotOf(T* v) {
    if constexpr (std::is_same_v<T, float>) return {nullptr, v};
    else return {v, nullptr};
}
// A field of the manager.
template <auto m>
Slot zi(Z& z) {
    // The member pointer is a template argument, so each use is a separate plain function whose
    // address can sit in the constexpr table.
    return slotOf(&(z.*m));
}
// A field of another live instance, when it is there.
template <auto get, auto m>
Slot live(Z&) {
    // The instance is looked up on every call, never kept, so the slot follows the object that is
    // live now. Without one the slot is empty and the row is neither loaded nor written.
    auto* o = get();
    return o ? slotOf(&(o->*m)) : Slot{};
}
// For rows the bulk loops must leave alone, since both pointers are null. Their owners read and
// write them directly, as Player does with playhp on each hit or heal.
Slot none(Z&) { return {}; }

// Each weapon's enhancement levels and each skill's points stop at their
// table's top.
constexpr double top(int32_t w) { return ZidanButton::weapon(w).offered; }
// The skill rows below pass indices 0 to 7 in their own order. The table is a constant expression,
// so an index past the end of kSkillRules stops the build.
constexpr double most(int i) { return kSkillRules[size_t(i)].maxPoints; }

// Key, type, field, new game, written, kept, loaded by, lowest, highest, slot.
constexpr std::array<Row, size_t(Cun::count)> kRows{{
    {Cun::guankancishu, "guankancishu", I, "ZidanButton::guankancishu", 0, A, true, M, 0,
     ZidanButton::kSupporterRewardsMax, zi<&Z::guankancishu>},
    // Coins and gems wrap round in the game's own sums; the frame clamps the coins.
    {Cun::jin, "jin", I, "ZidanButton::jinbishu", 100, B, false, M, kIntMin, kIntMax, zi<&Z::jinbishu>},
    {Cun::shadishu, "shadishu", I, "ZidanButton::shadishu", 0, B, false, M, 0, kIntMax, zi<&Z::shadishu>},
    {Cun::lvbaoshi, "lvbaoshi", I, "ZidanButton::lvbaoshi", 5000, B, true, M, kIntMin, kIntMax, zi<&Z::lvbaoshi>},
    {Cun::zisuhuafei, "zisuhuafei", I, "FaSheQi::zisuhuafei", FaSheQi::kStartPrice, B, false, M,
     FaSheQi::kStartPrice, FaSheQi::kMaxedPrice, live<&FaSheQi::fasheqidanli, &FaSheQi::zisuhuafei>},
    {Cun::fashejiange, "fashejiange", F, "FaSheQi::fashejiange", FaSheQi::kStartInterval, B, false, M,
     FaSheQi::kFastestInterval, FaSheQi::kStartInterval, live<&FaSheQi::fasheqidanli, &FaSheQi::fashejiange>},
    {Cun::shuadihuafei, "shuadihuafei", I, "ShuaXin::shuadihuafei", ShuaXin::kStartPrice, B, false, M,
     ShuaXin::kStartPrice, ShuaXin::kMaxedPrice, live<&ShuaXin::shuaxindanli, &ShuaXin::shuadihuafei>},
    {Cun::shuadijiange, "shuadijiange", F, "ShuaXin::shuadijiange", ShuaXin::kStartInterval, B, false, M,
     ShuaXin::kFastestInterval, ShuaXin::kStartInterval, live<&ShuaXin::shuaxindanli, &ShuaXin::shuadijiange>},
    {Cun::shanghaihuafei, "shanghaihuafei", I, "ZidanButton::zidanshanghaihuafei", 4, B, false, M, 4, 500000000,
     zi<&Z::zidanshanghaihuafei>},
    {Cun::shanghai, "shanghai", F, "ZidanButton::zidanshanghaiZhuanhuan", 2.0, B, false, M, 2.0, 1e9,
     zi<&Z::zidanshanghaiZhuanhuan>},
    {Cun::gongjidengji, "gongjidengji", F, "ZidanButton::gongjidengji", 1.0, B, false, M, 1.0, 1e6,
     zi<&Z::gongjidengji>},
    // A restart may save level 0; the tick lifts it to 1.
    {Cun::direndengji, "direndengji", I, "ZidanButton::direndengji", 1, B, false, M, 0, 15000, zi<&Z::direndengji>},
    // Re-creations and rebirths as far as their flat damage stays positive.
    {Cun::zhuanshengcishu, "zhuanshengcishu", I, "ZidanButton::zhuanshengcishu", 0, B, false, M, 0, 71582788,
     zi<&Z::zhuanshengcishu>},
    {Cun::zhuanshengcishu1, "zhuanshengcishu1", I, "ZidanButton::zhuanshengcishu1", 0, B, false, M, 0, 2147483,
     zi<&Z::zhuanshengcishu1>},
    {Cun::zhuan, "zhuan", I, "ZidanButton::zhuan", 0, A, false, M, 0, 6, zi<&Z::zhuan>},
    {Cun::zhuanshengguaiwu, "zhuanshengguaiwu", I, "ZidanButton::zhuanshengguaiwu", 10, A, false, M, 10, 150,
     zi<&Z::zhuanshengguaiwu>},
    {Cun::wuqi, "wuqi", I, "ZidanButton::wuqi", 1, A, false, M, 1, 6, zi<&Z::wuqi>},
    {Cun::isqianghua01, "isqianghua01", I, "ZidanButton::isqianghua01", 0, A, false, M, 0, top(1),
     zi<&Z::isqianghua01>},
    {Cun::isqianghua02, "isqianghua02", I, "ZidanButton::isqianghua02", 0, A, false, M, 0, top(3),
     zi<&Z::isqianghua02>},
    {Cun::isqianghua03, "isqianghua03", I, "ZidanButton::isqianghua03", 0, A, false, M, 0, top(2),
     zi<&Z::isqianghua03>},
    {Cun::isqianghua04, "isqianghua04", I, "ZidanButton::isqianghua04", 0, A, false, M, 0, top(4),
     zi<&Z::isqianghua04>},
    {Cun::isqianghua05, "isqianghua05", I, "ZidanButton::isqianghua05", 0, A, false, M, 0, top(5),
     zi<&Z::isqianghua05>},
    {Cun::isqianghua06, "isqianghua06", I, "ZidanButton::isqianghua06", 0, A, false, M, 0, top(6),
     zi<&Z::isqianghua06>},
    // Ten minutes a video, and no video once 40 minutes are banked.
    {Cun::shuangbeishijian, "shuangbeishijian", F, "ZidanButton::time4", 0.0, B, true, M, -1.0, 3600.0,
     zi<&Z::time4>},
    // The supporter cooldown counts down for ever.
    {Cun::time6, "time6", F, "ZidanButton::time6", 0.0, A, false, M, -kFloatMax, 300.0, zi<&Z::time6>},
    {Cun::playdengji, "playdengji", I, "ZidanButton::playDengji", 0, A, true, M, 0, kIntMax, zi<&Z::playDengji>},
    // Kills of a high level at a low player level pile experience up faster
    // than a level a tick takes it away.
    {Cun::playjingyan, "playjingyan", F, "ZidanButton::playJingyan", 0.0, A, true, M, 0.0, 1000.0,
     zi<&Z::playJingyan>},
    {Cun::jinengjinbidianshu, "jinengjinbidianshu", I, "ZidanButton::jinengjinbidianshu", 0, A, true, M, 0, most(0),
     zi<&Z::jinengjinbidianshu>},
    {Cun::jinengshaguaidianshu, "jinengshaguaidianshu", I, "ZidanButton::jinengshaguaidianshu", 0, A, true, M, 0,
     most(1), zi<&Z::jinengshaguaidianshu>},
    {Cun::jinengbaoshidianshu, "jinengbaoshidianshu", I, "ZidanButton::jinengbaoshidianshu", 0, A, true, M, 0,
     most(2), zi<&Z::jinengbaoshidianshu>},
    {Cun::jinengxixuedianshu, "jinengxixuedianshu", I, "ZidanButton::jinengxixuedianshu", 0, A, true, M, 0, most(3),
     zi<&Z::jinengxixuedianshu>},
    {Cun::jinengzhuanshengbaoliudianshu, "jinengzhuanshengbaoliudianshu", I,
     "ZidanButton::jinengzhuanshengbaoliudianshu", 0, A, true, M, 0, most(4), zi<&Z::jinengzhuanshengbaoliudianshu>},
    {Cun::jinengsiwangbaoliudianshu, "jinengsiwangbaoliudianshu", I, "ZidanButton::jinengsiwangbaoliudianshu", 0, A,
     true, M, 0, most(5), zi<&Z::jinengsiwangbaoliudianshu>},
    {Cun::jinengjingyandianshu, "jinengjingyandianshu", I, "ZidanButton::jinengjingyandianshu", 0, A, true, M, 0,
     most(6), zi<&Z::jinengjingyandianshu>},
    {Cun::jinenggongjidianshu, "jinenggongjidianshu", I, "ZidanButton::jinenggongjidianshu", 0, A, true, M, 0,
     most(7), zi<&Z::jinenggongjidianshu>},
    {Cun::yiyongjinengdian, "yiyongjinengdian", I, "ZidanButton::yiyongJinengdian", 0, B, true, M, 0, kIntMax,
     zi<&Z::yiyongJinengdian>},
    {Cun::isliaojipanduan, "isliaojipanduan", I, "ZidanButton::isLiaojipanduan", 0, A, true, M, 0, 2,
     zi<&Z::isLiaojipanduan>},
    {Cun::isqianghualiaoji, "isqianghualiaoji", I, "ZidanButton::isQiangHualiaoji", 0, A, false, M, 0, kIntMax,
     zi<&Z::isQiangHualiaoji>},
    {Cun::islingqumofazhen, "islingqumofazhen", I, "ZidanButton::isLingquMofazhen", 0, A, true, M, 0, 1,
     zi<&Z::isLingquMofazhen>},
    // Reincarnations and their flat damage, as far as that stays positive.
    {Cun::zhenshangcishu1000, "zhenshangcishu1000", I, "ZidanButton::zhenshangcishu1000", 0, A, true, M, 0, 2147483,
     zi<&Z::zhenshangcishu1000>},
    {Cun::zhenshangcishu2000, "zhenshangcishu2000", I, "ZidanButton::zhenshangcishu2000", 0, A, true, M, 0, kIntMax,
     zi<&Z::zhenshangcishu2000>},
    {Cun::zhenshang2000, "zhenshang2000", I, "ZidanButton::zhenshang2000", 0, A, true, M, 0, kIntMax,
     zi<&Z::zhenshang2000>},
    {Cun::zhuanshengzhenshang, "zhuanshengzhenshang", I, "ZidanButton::zhuanshengzhenshang", 0, A, true, M, 0,
     kIntMax, zi<&Z::zhuanshengzhenshang>},
    // The craft reads its own at its start.
    {Cun::playzonghp, "playzonghp", I, "Player::playZongHp", 50, B, false, C, 50, kIntMax,
     live<&Player::player, &Player::playZongHp>},
    {Cun::playhp, "playhp", I, "Player::playHp", 50, A, false, C, kIntMin, kIntMax, none},
    {Cun::playxixue, "playxixue", I, "Player::playXixue", 1, B, false, C, 1, kIntMax,
     live<&Player::player, &Player::playXixue>},
    {Cun::guaiwushuliang, "guaiwushuliang", I, "ShuaXin::Num", 2, A, false, C, 0, ShuaXin::kNumCeiling, none},
    {Cun::xueliang, "xueliang", I, "Boss1::xueliang", 1, A, false, C, 1, 61, none},
    {Cun::tuichutime, "tuichutime", I, "LiXian::tuichuTime", LiXian::kNoStamp, A, false, C, kIntMin, kIntMax, none},
}};

// Looking a row up is plain indexing by the enum value, so a misplaced row would hand out another
// key's name, type and limits. A row left out in the middle shifts the next one down, its id no
// longer equals its index, and the build stops.
constexpr bool inOrder() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (size_t(kRows[i].id) != i) return false;
    return true;
}
static_assert(inOrder(), "the rows follow Cun");

}  // namespace

std::span<const Row> rows() { return kRows; }
// No bounds check: Cun::count is one past the last row and must not be passed.
const Row& row(Cun c) { return kRows[size_t(c)]; }

// A linear search for keys that arrive as text. The match is exact, and nullptr means the game has
// no such key.
const Row* find(std::string_view key) {
    for (const Row& r : kRows)
        if (key == r.key) return &r;
    return nullptr;
}

// For int rows only, whose limits fit an int32_t, so the cast back loses nothing. With wuqi's
// limits of 1 to 6, a 9 becomes 6 and a 0 becomes 1.
int32_t inRange(const Row& r, int32_t v) {
    return static_cast<int32_t>(std::clamp(static_cast<double>(v), r.lo, r.hi));
}

float inRange(const Row& r, float v) {
    // Has to come before the clamp: a NaN compares false with both limits and would pass through
    // unchanged. Infinities also take the default, not the nearer limit, so for shuangbeishijian
    // 5000 becomes 3600 but infinity becomes 0.
    if (!std::isfinite(v)) return static_cast<float>(r.def);
    return static_cast<float>(std::clamp(static_cast<double>(v), r.lo, r.hi));
}

namespace {

// Said once for each bad value of a key in a store: the manager reads some
// keys every frame.
void sayCorrected(const eng::Store& st, const Row& r, const std::string& was, const std::string& now, int32_t bits) {
    // One entry per key, holding the last store and raw bits reported. The same bad value stays
    // silent, while a different one, or another store, is said again. Entries start with a null
    // store, so a first bad value whose bits are 0 is still reported. The store pointer is only
    // compared, never followed.
    static std::array<std::pair<const eng::Store*, int32_t>, size_t(Cun::count)> said{};
    auto& last = said[size_t(r.id)];
    if (last.first == &st && last.second == bits) return;
    last = {&st, bits};
    if (eng::Engine* e = eng::Engine::current())
        e->log().warning("save: the saved " + std::string(r.key) + " is " + was +
                         ", which the game never gives it; reading " + now);
}

}  // namespace

int32_t readInt(const eng::Store& st, Cun c) {
    const Row& r = row(c);
    // Asking for a float row as an int gives the new-game value without looking in the store.
    if (r.type != Type::Int) return static_cast<int32_t>(r.def);
    const int32_t v = st.getInt(r.key, static_cast<int32_t>(r.def));
    const int32_t w = inRange(r, v);
    // The correction is not written back: the store keeps the bad value until something writes the
    // key, and each read until then clamps it again.
    if (w != v) sayCorrected(st, r, eng::formatInt(v), eng::formatInt(w), v);
    return w;
}

float readFloat(const eng::Store& st, Cun c) {
    const Row& r = row(c);
    if (r.type != Type::Float) return static_cast<float>(r.def);
    // A NaN or infinity is said by the store itself.
    const float v = st.getFiniteFloat(r.key, static_cast<float>(r.def));
    // A float within the limits goes to double and back unchanged, so any difference from here on
    // means the value was clamped.
    const float w = inRange(r, v);
    if (w != v)
        sayCorrected(st, r, eng::formatFloatRoundTrip(v), eng::formatFloatRoundTrip(w), std::bit_cast<int32_t>(v));
    return w;
}

// Applies the same limits to a list of entries, in place, and returns the changed keys in list
// order. A key listed twice is checked, and named, for each entry. Unknown keys stay as they are
// and are not reported.
std::vector<std::string> checkSaveCode(std::vector<eng::StoreEntry>& entries) {
    std::vector<std::string> corrected;
    for (eng::StoreEntry& en : entries) {
        const Row* r = find(en.key);
        // The store keeps an int and a float apart: the game never reads the other.
        if (!r || r->type != en.type) continue;
        // An entry carries 32 raw bits whatever its type, so a float has to be reinterpreted, not
        // converted, in both directions.
        int32_t bits = en.bits;
        if (en.type == Type::Int) bits = inRange(*r, en.bits);
        else bits = std::bit_cast<int32_t>(inRange(*r, std::bit_cast<float>(en.bits)));
        // Comparing bits catches a replaced NaN as well: in shuangbeishijian it becomes 0.0, whose
        // bits are 0.
        if (bits == en.bits) continue;
        en.bits = bits;
        corrected.push_back(en.key);
    }
    return corrected;
}

// The argument's type picks the overload, so callers pass exactly int32_t or float; an int64_t
// would be ambiguous, hence the cast in LiXian::xieru.
void write(eng::Store& st, Cun c, int32_t v) {
    const Row& r = row(c);
    // A value of the wrong type is dropped without a word, which keeps a key from gaining a second
    // entry under the other type.
    if (r.type == Type::Int) st.setInt(r.key, v);
}

void write(eng::Store& st, Cun c, float v) {
    const Row& r = row(c);
    if (r.type == Type::Float) st.setFloat(r.key, v);
}

// The live objects whose fields manager rows point at, FaSheQi and ShuaXin, must exist by now: a
// row with an empty slot is skipped here and its field keeps its initial value.
void loadManagerRows(const eng::Store& st, ZidanButton& zb) {
    for (const Row& r : kRows) {
        // Rows loaded by their own class are left out; Player reads its hit points in onStart.
        if (r.loads != Loads::Manager) continue;
        const Slot s = r.slot(zb);
        // Going through the checked reads means the fields start within their limits even from a
        // bad save.
        if (s.i) *s.i = readInt(st, r.id);
        if (s.f) *s.f = readFloat(st, r.id);
    }
}

namespace {
// Copies the present field values of the chosen rows to the store. A row whose owner is not live
// keeps the value already saved.
void writeSlots(eng::Store& st, ZidanButton& zb, bool (*wanted)(const Row&)) {
    for (const Row& r : kRows) {
        if (!wanted(r)) continue;
        const Slot s = r.slot(zb);
        if (s.i) write(st, r.id, *s.i);
        if (s.f) write(st, r.id, *s.f);
    }
}
}  // namespace

// Player must have read its own keys first. Its playZongHp starts at 0, and a write before onStart
// would store that 0, which then reads back as the row's lowest, 50.
void writePeriodic(eng::Store& st, ZidanButton& zb) {
    // A bit test, not an equality, so rows written both ways are taken along with purely periodic
    // ones. Rows written at once only, such as wuqi, are left to the code that changes them.
    writeSlots(st, zb, [](const Row& r) { return (uint8_t(r.written) & uint8_t(Written::Periodic)) != 0; });
}

// Rewrites the kept rows and resets nothing: gems (lvbaoshi) are stored again, while coins (jin)
// stay as the store has them. Every kept row is a field of the manager, so no other live object is
// needed.
void writeKept(eng::Store& st, ZidanButton& zb) {
    writeSlots(st, zb, [](const Row& r) { return r.kept; });
}

}  // namespace cundang
