/*
 * Keeps a tally of a run and writes it out as rows of CSV or JSON lines. RunRecord looks at the
 * game's singletons and store after each frame or press and compares them with the previous look,
 * `seen_`, to work out events, earnings and spending. takeRow combines the current values with
 * these tallies and starts the flows again from zero. SeriesWriter is used in the order open,
 * write, close, and both of its formats take their columns from eachColumn.
 */
#include "platform/store/StorePart.h"
#include "app/Series.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ostream>

#include "app/App.h"
#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/SaveKeys.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Numbers.h"
#include "platform/store/Store.h"

namespace app {

using cundang::Cun;

namespace {

constexpr const char* kDeathPanel = "sile";

// The stored value, or `otherwise` when the key has not been saved.
int32_t saved(eng::Store& s, Cun c, int32_t otherwise) {
    const char* key = cundang::key(c);
    return s.hasInt(key) ? s.getInt(key, 0) : otherwise;
}

// NaN and infinity become an empty string, which csvLine leaves as an empty cell and jsonLine
// writes as null, since JSON has no such numbers.
std::string num(float v) { return std::isfinite(v) ? eng::formatFloatRoundTrip(v) : std::string(); }

}  // namespace

void Milestone::happened(double at, int times) {
    // Callers pass plain differences, so zero and negative ones arrive here and must leave the
    // record alone. Two events at 3 s and one at 5 s give count 3, first 3 and last 5.
    if (times <= 0) return;
    if (count == 0) first = at;
    count += times;
    last = at;
}

// A boss kill raises the boss's level (and at the top moves it back one),
// so any change within one scene is a kill.
int32_t RunRecord::bossLevel(eng::Engine& e) const {
    // Without a store, or before the level is saved, it reads as 1.
    return eng::hasStore(e) ? eng::storeOf(e).getInt(cundang::key(Cun::xueliang), 1) : 1;
}

void RunRecord::afterFrame(eng::Engine& e, double seconds) {
    const bool dead = e.find(kDeathPanel) != nullptr;
    // Counts only the frame in which the panel appears; a panel that stays for 100 frames is one
    // death.
    if (dead && !panelShown_) deaths.happened(seconds);
    panelShown_ = dead;
    if (ZidanButton* zb = ZidanButton::zidanbuttondanli()) {
        // Only a new highest level moves the time, so a level that drops and climbs back keeps the
        // time it was first reached.
        if (zb->direndengji > enemyLevelReached) {
            enemyLevelReached = zb->direndengji;
            enemyLevelReachedAt = seconds;
        }
        if (zb->playDengji > playerLevelReached) playerLevelReached = zb->playDengji;
    }
    look(e, seconds);
}

// Looking right after each press keeps purchases apart. Two buys of the same upgrade between looks
// would show as one change, charged at the first price only.
void RunRecord::afterPress(eng::Engine& e, double seconds) { look(e, seconds); }

void RunRecord::look(eng::Engine& e, double seconds) {
    // A scene's manager reads the save when it starts; before, its fields
    // are a new game's.
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    // `seen_` stays untouched here, so the next comparison is with the last state of a started
    // manager.
    if (!zb || !zb->started()) return;
    ShuaXin* sx = ShuaXin::shuaxindanli();
    FaSheQi* fs = FaSheQi::fasheqidanli();
    Seen now;
    now.any = true;
    now.manager = zb;
    now.spawner = sx;
    now.launcher = fs;
    now.coins = zb->jinbishu;
    now.gems = zb->lvbaoshi;
    now.damageStep = zb->gongjidengji;
    now.damagePrice = zb->zidanshanghaihuafei;
    if (sx) {
        now.spawnPrice = sx->shuadihuafei;
        now.spawnInterval = sx->shuadijiange;
    }
    if (fs) {
        now.firePrice = fs->zisuhuafei;
        now.fireInterval = fs->fashejiange;
    }
    now.bossLevel = bossLevel(e);
    now.recreations = zb->zhuanshengcishu;
    now.rebirths = zb->zhuanshengcishu1;
    // Two counters are treated as one, so a rise in either is a reincarnation.
    now.reincarnations = eng::wrapAdd(zb->zhenshangcishu1000, zb->zhenshangcishu2000);

    // The first look only sets the baseline; there is nothing yet to compare it with.
    if (seen_.any) {
        // Counts carry over a scene change (the new scene reads them back);
        // a drop is a reincarnation starting them over, never an event.
        recreations.happened(seconds, now.recreations - seen_.recreations);
        rebirths.happened(seconds, now.rebirths - seen_.rebirths);
        reincarnations.happened(seconds, now.reincarnations - seen_.reincarnations);
        // Within one scene: a new scene reads coins and gems back from the
        // save, and a reincarnation sets them anew, neither of which is a flow.
        if (seen_.manager == now.manager && now.reincarnations == seen_.reincarnations) {
            if (now.bossLevel != seen_.bossLevel) bossKills.happened(seconds);
            // What the coin upgrades cost is known from their prices before;
            // whatever else moved the coins is earned (kills, rewards) or spent.
            int64_t known = 0;
            int bought = 0;
            if (now.damageStep != seen_.damageStep) ++bought, known += seen_.damagePrice;
            // Prices are compared only within the same spawner, as another one brings its own. The
            // test of `sx` covers the case where both pointers are null. A change in either the
            // price or the interval marks a purchase, charged at the price seen before it.
            if (seen_.spawner == now.spawner && sx &&
                (now.spawnPrice != seen_.spawnPrice || now.spawnInterval != seen_.spawnInterval))
                ++bought, known += seen_.spawnPrice;
            if (seen_.launcher == now.launcher && fs &&
                (now.firePrice != seen_.firePrice || now.fireInterval != seen_.fireInterval))
                ++bought, known += seen_.firePrice;
            upgrades_ += bought;
            // What moved the coins besides the known purchases. From 100 to 75 with a 30 coin
            // upgrade gives 5, so 30 are spent and 5 earned. From 100 to 60 it gives -10, so 40
            // are spent. The sum is 64-bit because the difference of two int32 values can
            // overflow.
            const int64_t rest = int64_t{now.coins} - int64_t{seen_.coins} + known;
            coinsSpent_ += known + (rest < 0 ? -rest : 0);
            if (rest > 0) coinsEarned_ += rest;
            const int64_t gems = int64_t{now.gems} - int64_t{seen_.gems};
            // The net change between two looks goes to one side: from 10 to 7 gems is -3, and
            // subtracting it adds 3 to the spent total.
            if (gems > 0) gemsEarned_ += gems;
            else gemsSpent_ -= gems;
        }
    }
    // Also done after a scene change, so that the next look compares within the new scene.
    seen_ = now;
}

// Not a plain getter: it clears the flows, so calling it once more gives a row with no earnings,
// spending or upgrades.
SeriesRow RunRecord::takeRow(eng::Engine& e, double t) {
    // In the frame a scene is replaced the new one has not read the save
    // yet: the live values are the previous row's.
    SeriesRow r = lastRow_;
    r.t = t;
    ZidanButton* zb = ZidanButton::zidanbuttondanli();
    Player* p = Player::player();
    FaSheQi* f = FaSheQi::fasheqidanli();
    ShuaXin* sx = ShuaXin::shuaxindanli();
    // The manager must be there and started. The other three may be missing, but one that exists
    // must have started too, or its fields would not be the saved game's yet.
    const bool live = zb && zb->started() && (!p || p->started()) && (!f || f->started()) && (!sx || sx->started());
    if (live) {
        r.coins = zb->jinbishu;
        r.gems = zb->lvbaoshi;
        r.kills = zb->shadishu;
        r.enemyLevel = zb->direndengji;
        r.playerLevel = zb->playDengji;
        r.damage = zb->zidanshanghai;
        r.recreations = zb->zhuanshengcishu;
        r.rebirths = zb->zhuanshengcishu1;
        r.reincarnations = eng::wrapAdd(zb->zhenshangcishu1000, zb->zhenshangcishu2000);
    }
    if (eng::hasStore(e)) {
        // The keys the summary prints, as saved.
        eng::Store& s = eng::storeOf(e);
        // A saved value wins over the live one; a key not yet saved keeps what the row already
        // has.
        r.coins = saved(s, Cun::jin, r.coins);
        r.kills = saved(s, Cun::shadishu, r.kills);
        r.gems = saved(s, Cun::lvbaoshi, r.gems);
        r.enemyLevel = saved(s, Cun::direndengji, r.enemyLevel);
        r.playerLevel = saved(s, Cun::playdengji, r.playerLevel);
    }
    if (live && p) {
        r.hp = p->playHp;
        r.hpMax = p->playZongHp;
    }
    if (live && f) r.fireInterval = f->fashejiange;
    if (live && sx) r.spawnInterval = sx->shuadijiange;
    // Deaths and boss kills are totals for the whole run, while the flows below cover only the
    // time since the previous row.
    r.deaths = deaths.count;
    r.bossKills = bossKills.count;
    r.coinsEarned = coinsEarned_;
    r.coinsSpent = coinsSpent_;
    r.gemsEarned = gemsEarned_;
    r.gemsSpent = gemsSpent_;
    r.upgrades = upgrades_;
    coinsEarned_ = coinsSpent_ = gemsEarned_ = gemsSpent_ = 0;
    upgrades_ = 0;
    // Kept for the next call, which starts from it when no live values can be read.
    lastRow_ = r;
    return r;
}

// ---------------------------------------------------------------- writing

namespace {

// Column names and values in one order, for both forms.
template <class F>
void eachColumn(const SeriesRow& r, F&& f) {
    // The order of these calls is the order of the columns, so a column added here appears in the
    // header and in both formats. Values are written without quoting or escaping, so each must be
    // a number or empty.
    f("t", eng::formatGeneral(r.t));
    f("coins", eng::formatInt(r.coins));
    f("gems", eng::formatInt(r.gems));
    f("kills", eng::formatInt(r.kills));
    f("enemy_level", eng::formatInt(r.enemyLevel));
    f("player_level", eng::formatInt(r.playerLevel));
    f("hp", eng::formatInt(r.hp));
    f("hp_max", eng::formatInt(r.hpMax));
    f("deaths", eng::formatInt(r.deaths));
    f("damage", num(r.damage));
    f("fire_interval", num(r.fireInterval));
    f("spawn_interval", num(r.spawnInterval));
    f("recreations", eng::formatInt(r.recreations));
    f("rebirths", eng::formatInt(r.rebirths));
    f("reincarnations", eng::formatInt(r.reincarnations));
    f("boss_kills", eng::formatInt(r.bossKills));
    f("coins_earned", eng::formatInt(r.coinsEarned));
    f("coins_spent", eng::formatInt(r.coinsSpent));
    f("gems_earned", eng::formatInt(r.gemsEarned));
    f("gems_spent", eng::formatInt(r.gemsSpent));
    f("upgrades", eng::formatInt(r.upgrades));
}

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    // The size test comes first because s.size() - n would wrap around for a shorter string.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

const char* SeriesWriter::csvHeader() {
    // Built once from an empty row, using only the names. It is static, so the returned pointer
    // stays valid.
    static const std::string header = [] {
        std::string h;
        eachColumn(SeriesRow{}, [&](const char* name, const std::string&) {
            if (!h.empty()) h += ',';
            h += name;
        });
        return h;
    }();
    return header.c_str();
}

std::string SeriesWriter::csvLine(const SeriesRow& r) {
    std::string line;
    bool first = true;
    eachColumn(r, [&](const char*, const std::string& v) {
        // A flag rather than a test for an empty line, since a value may itself be empty.
        if (!first) line += ',';
        first = false;
        line += v;
    });
    return line;
}

std::string SeriesWriter::jsonLine(const SeriesRow& r) {
    std::string line = "{";
    eachColumn(r, [&](const char* name, const std::string& v) {
        // The opening brace is already there, so the first column sees size 1 and gets no comma.
        if (line.size() > 1) line += ',';
        line += '"';
        line += name;
        line += "\":";
        line += v.empty() ? "null" : v;
    });
    return line + "}";
}

bool SeriesWriter::open(const std::string& path, std::ostream& err) {
    path_ = path;
    json_ = endsWith(path, ".jsonl");
    // Cleared first because a failed open need not set errno; an old value would give a misleading
    // reason.
    errno = 0;
    // Replaces an existing file. Binary mode keeps each line end a single '\n' on every platform.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        err << kAppName << ": cannot write the series " << path << ": "
            << (errno ? std::strerror(errno) : "it cannot be opened") << '\n';
        return false;
    }
    if (!json_) out_ << csvHeader() << '\n';
    return true;
}

// Errors are not checked here; a failed write leaves the stream in a failed state, which close
// reports.
void SeriesWriter::write(const SeriesRow& r) { out_ << (json_ ? jsonLine(r) : csvLine(r)) << '\n'; }

bool SeriesWriter::close(std::ostream& err) {
    if (!out_.is_open()) return true;
    out_.flush();
    // Read after the flush, which pushes out buffered rows, and before the close, which can fail
    // on its own and is checked next.
    const bool ok = static_cast<bool>(out_);
    out_.close();
    if (!ok || !out_) {
        err << kAppName << ": the series " << path_ << " was not written whole\n";
        return false;
    }
    return true;
}

}  // namespace app
