// The save table against the game: every key the game reads or writes in a
// long played game has its row, of its type; the 2-second save writes the
// periodic rows, reincarnation keeps the kept ones, and a new game starts
// from the rows' values.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "JiaoBen/Boss1.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/SaveKeys.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "scene/GameScene.h"

namespace {

using cundang::Cun;
using cundang::Type;
constexpr float kFrame = 1.0f / 60;

// An in-memory store that notes every key asked for or written, with the type.
class RecordingStore : public eng::Store {
public:
    struct Use {
        std::string key;
        Type type;
        bool write;
    };
    std::vector<Use> uses;
    bool recording = true;

    int getInt(std::string_view k, int d) const override { return note(k, Type::Int, false), in_->getInt(k, d); }
    float getFloat(std::string_view k, float d) const override {
        return note(k, Type::Float, false), in_->getFloat(k, d);
    }
    bool hasInt(std::string_view k) const override { return note(k, Type::Int, false), in_->hasInt(k); }
    bool hasFloat(std::string_view k) const override { return note(k, Type::Float, false), in_->hasFloat(k); }
    void setInt(std::string_view k, int v) override { note(k, Type::Int, true), in_->setInt(k, v); }
    void setFloat(std::string_view k, float v) override { note(k, Type::Float, true), in_->setFloat(k, v); }
    void deleteAll() override { in_->deleteAll(); }
    void holdWrites(bool h) override { in_->holdWrites(h); }
    bool writesHeld() const override { return in_->writesHeld(); }
    bool commit() override { return in_->commit(); }
    bool dirty() const override { return in_->dirty(); }
    const std::string& commitError() const override { return in_->commitError(); }
    bool backup() override { return in_->backup(); }
    const eng::StoreRecovery& recovery() const override { return in_->recovery(); }
    const std::string& path() const override { return in_->path(); }
    std::vector<eng::StoreEntry> entries() const override { return in_->entries(); }
    bool replaceAll(const std::vector<eng::StoreEntry>& e, std::string& err) override {
        return in_->replaceAll(e, err);
    }

private:
    std::unique_ptr<eng::Store> in_ = eng::Store::inMemory();
    mutable eng::Log log_;
    eng::Log& log() const override { return log_; }
    void note(std::string_view k, Type t, bool write) const {
        if (recording) const_cast<RecordingStore*>(this)->uses.push_back({std::string(k), t, write});
    }
};

class SaveKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = std::make_unique<RecordingStore>();
        rec = s.get();
        eng::setStore(e, std::move(s));
        scene::registerGameScene(e);
        ASSERT_TRUE(e.loadSceneNow(scene::kGameScene));
    }
    ZidanButton& zb() {
        ZidanButton* z = ZidanButton::zidanbuttondanli();
        EXPECT_NE(z, nullptr);
        return *z;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.runFrame(kFrame);
    }
    std::set<std::string> keysWritten(size_t from) const {
        std::set<std::string> out;
        for (size_t i = from; i < rec->uses.size(); ++i)
            if (rec->uses[i].write) out.insert(rec->uses[i].key);
        return out;
    }
    static std::set<std::string> rowKeys(bool (*wanted)(const cundang::Row&)) {
        std::set<std::string> out;
        for (const cundang::Row& r : cundang::rows())
            if (wanted(r)) out.insert(r.key);
        return out;
    }

    eng::Engine e;
    RecordingStore* rec = nullptr;
};

TEST_F(SaveKeysTest, EveryKeyReadOrWrittenInALongPlayedGameHasItsRowOfItsType) {
    const eng::ClassInfo& info = zb().classInfo();
    // Rich enough that every purchase goes through at least once.
    auto rich = [&] {
        ZidanButton& z = zb();
        z.jinbishu = 900000000;
        z.lvbaoshi = 900000000;
        z.shadishu = 100000;
        z.playDengji = 100;
        z.direndengji = 2500;
        z.zhuan = 6;
        z.zhuanshengcishu = 40;
        z.zidanshanghaiZhuanhuan = 1e8f;
    };
    zb().kaishiBUT();
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, method] : info.methods) {
            if (name == "LunHui" || name == "Zhenshang1000bt" || name == "Zhenshang2000bt") continue;
            rich();
            method(zb());
            frames(30);
            zb().shangdianfanhuiBut();
            if (Player* p = Player::player(); p && p->isdie) zb().silebut1();
            frames(5);
            zb().kaishiBUT();
        }
        frames(60 * 30);  // the boss called above fights, dies and saves its level
        rich();
        zb().Zhenshang2000bt();
        frames(60 * 5);
        zb().kaishiBUT();
    }
    frames(60 * 20);

    std::map<std::string, int> unknown;
    for (const RecordingStore::Use& u : rec->uses) {
        const cundang::Row* r = cundang::find(u.key);
        if (!r) {
            ++unknown[u.key];
            continue;
        }
        EXPECT_EQ(r->type, u.type) << u.key << (u.write ? " written" : " read") << " as the other type";
    }
    for (const auto& [key, n] : unknown) ADD_FAILURE() << key << ": touched " << n << " times and has no row";
    // The play reached every row.
    std::set<std::string> touched;
    for (const RecordingStore::Use& u : rec->uses) touched.insert(u.key);
    for (const cundang::Row& r : cundang::rows()) EXPECT_TRUE(touched.count(r.key)) << r.key << " never touched";
}

TEST_F(SaveKeysTest, TheTwoSecondSaveWritesThePeriodicRowsAndReincarnationKeepsTheKeptOnes) {
    zb().kaishiBUT();
    frames(60);
    // The frame in which the save falls: the manager's clock just short of it.
    zb().time2 = 2;
    rec->uses.clear();
    e.runFrame(kFrame);
    std::set<std::string> periodic =
        rowKeys([](const cundang::Row& r) { return (uint8_t(r.written) & uint8_t(cundang::Written::Periodic)) != 0; });
    std::set<std::string> written = keysWritten(0);
    for (const std::string& k : periodic) EXPECT_TRUE(written.count(k)) << k << " not in the 2-second save";
    for (const std::string& k : written) {
        const cundang::Row* r = cundang::find(k);
        ASSERT_NE(r, nullptr) << k;
        // Other writes of the frame are the at-once kind.
        if (!periodic.count(k)) EXPECT_NE(r->written, cundang::Written::Periodic) << k;
    }

    zb().direndengji = 1000;
    zb().Zhenshang1000bt();
    e.runFrame(kFrame);  // the save is replaced at the end of this frame
    std::set<std::string> kept;
    for (const eng::StoreEntry& en : eng::storeOf(e).entries()) kept.insert(en.key);
    EXPECT_EQ(kept, rowKeys([](const cundang::Row& r) { return r.kept; }));
}

TEST_F(SaveKeysTest, ANewGameStartsFromTheRowsValues) {
    ZidanButton& z = zb();
    Player* p = Player::player();
    ASSERT_NE(p, nullptr);
    for (const cundang::Row& r : cundang::rows()) {
        SCOPED_TRACE(r.key);
        const cundang::Slot s = r.slot(z);
        if (s.i) EXPECT_EQ(*s.i, static_cast<int32_t>(r.def));
        if (s.f) EXPECT_EQ(*s.f, static_cast<float>(r.def));
        // Rows read where they load match what a reader of an empty save gets.
        if (r.type == Type::Int) EXPECT_EQ(cundang::readInt(eng::storeOf(e), r.id), static_cast<int32_t>(r.def));
        else EXPECT_EQ(cundang::readFloat(eng::storeOf(e), r.id), static_cast<float>(r.def));
    }
    EXPECT_EQ(p->playHp, cundang::readInt(eng::storeOf(e), Cun::playhp));
    EXPECT_EQ(ShuaXin::shuaxindanli()->Num, static_cast<int32_t>(cundang::row(Cun::guaiwushuliang).def));
}

}  // namespace

namespace {

// A player who leaves the game alone, as the headless run plays: presses the
// start button, collects an offline window, restarts half a second after a
// death. Returns the kills of the second half of `seconds`.
int64_t killsInTheSecondHalf(eng::Engine& e, double seconds) {
    int64_t banked = 0;
    int32_t lastRun = 0;
    eng::Ref<ZidanButton> seen;
    void (ZidanButton::*waitingFor)() = nullptr;
    double waited = 0;
    int64_t atHalf = -1;
    const int n = static_cast<int>(seconds / kFrame);
    auto total = [&] { return banked + lastRun; };
    for (int i = 0; i < n; ++i) {
        if (i == n / 2) atHalf = total();
        ZidanButton* zb = ZidanButton::zidanbuttondanli();
        if (!zb) {
            e.runFrame(kFrame);
            continue;
        }
        if (zb != seen.get()) {
            banked += lastRun;
            lastRun = 0;
            seen = zb;
        }
        // Each button is pressed once it has been shown for a moment, as a
        // player sees it (the very frame of a reload is before the new scene starts).
        auto shown = [](const eng::ObjectRef& o) { return o && o->activeInHierarchy(); };
        Player* p = Player::player();
        void (ZidanButton::*wanted)() = p && p->isdie                ? &ZidanButton::silebut1
                                        : shown(zb->lixianchuangkou) ? &ZidanButton::Lixianbut
                                        : shown(zb->lixianshibai)    ? &ZidanButton::lixianshibaibut
                                        : shown(zb->KaiShiBUT)       ? &ZidanButton::kaishiBUT
                                                                     : nullptr;
        waited = wanted && wanted == waitingFor ? waited + kFrame : 0;
        waitingFor = wanted;
        if (wanted && waited > 0.5) {
            (zb->*wanted)();
            waitingFor = nullptr;
        }
        e.runFrame(kFrame);
        if (ZidanButton* z = seen.get()) lastRun = z->benjushadi;
    }
    return total() - atHalf;
}

// No saved value, whatever it is, leaves a game whose craft never kills again.
TEST(SaveKeyRanges, EveryKeyAtTheExtremesStillLeavesAGameThatKills) {
    const int32_t ints[] = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    const float floats[] = {0.0f, -1.0f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min()};
    for (const cundang::Row& r : cundang::rows()) {
        const size_t cases = r.type == Type::Int ? std::size(ints) : std::size(floats);
        for (size_t i = 0; i < cases; ++i) {
            eng::Engine e;
            std::string what = r.key;
            if (r.type == Type::Int) {
                eng::storeOf(e).setInt(r.key, ints[i]);
                what += " = " + std::to_string(ints[i]);
            } else {
                eng::storeOf(e).setFloat(r.key, floats[i]);
                what += " = " + std::to_string(floats[i]);
            }
            eng::storeOf(e).commit();
            scene::registerGameScene(e);
            ASSERT_TRUE(e.loadSceneNow(scene::kGameScene)) << what;
            EXPECT_GT(killsInTheSecondHalf(e, 60), 0) << what;
        }
    }
}

}  // namespace
