// What a headless run keeps of its course, read from the game and never
// written to it: the deaths, the highest levels, the re-creations, rebirths,
// boss kills and reincarnations with the time of the first of each, and the
// coins and gems earned and spent. A series is a row of it every few
// simulated seconds, written as CSV or JSON Lines; the summary's milestones
// are its end.
//
// Depends on: Engine, Store, the game's classes (read only). Offers:
// RunRecord, SeriesRow, SeriesWriter for the headless runner and its players.
#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>

#include "platform/core/Engine.h"

class ZidanButton;
class ShuaXin;
class FaSheQi;

namespace app {

// The game as a row shows it. Coins, gems, kills and the two levels are
// read as the summary reads them: as saved, so the last row and the summary
// agree; the rest from the live game.
struct SeriesRow {
    double t = 0;  // simulated seconds
    int32_t coins = 0, gems = 0, kills = 0;
    int32_t enemyLevel = 0, playerLevel = 0;
    int32_t hp = 0, hpMax = 0;
    int deaths = 0;
    float damage = 0, fireInterval = 0, spawnInterval = 0;
    int32_t recreations = 0, rebirths = 0, reincarnations = 0;
    int bossKills = 0;
    // Since the previous row.
    int64_t coinsEarned = 0, coinsSpent = 0, gemsEarned = 0, gemsSpent = 0;
    int upgrades = 0;  // coin upgrades bought: damage, spawn speed, fire rate
};

// How often something happened, and when first and last (seconds; -1 never).
struct Milestone {
    int count = 0;
    double first = -1, last = -1;
    void happened(double at, int times = 1);
};

class RunRecord {
public:
    // Looks at the game after every frame (and once before the first).
    void afterFrame(eng::Engine& e, double seconds);
    // Looks at it after a press between frames: what the press bought, spent
    // or reached, so each look sees at most one purchase of each upgrade.
    void afterPress(eng::Engine& e, double seconds);

    // The death panel is up (as of the last frame).
    bool deathPanelShown() const { return panelShown_; }
    // The boss's level as saved: the next boss called is of this level.
    int32_t bossLevel(eng::Engine& e) const;

    // The game now, with what flowed since the previous row.
    SeriesRow takeRow(eng::Engine& e, double t);

    Milestone deaths, recreations, rebirths, bossKills, reincarnations;
    int32_t enemyLevelReached = 0, playerLevelReached = 0;
    double enemyLevelReachedAt = 0;  // when the highest enemy level was first seen

private:
    void look(eng::Engine& e, double seconds);

    // The last look, to tell what changed since.
    struct Seen {
        bool any = false;
        eng::Ref<ZidanButton> manager;
        eng::Ref<ShuaXin> spawner;
        eng::Ref<FaSheQi> launcher;
        int32_t coins = 0, gems = 0;
        float damageStep = 0;
        int32_t damagePrice = 0, spawnPrice = 0, firePrice = 0;
        float spawnInterval = 0, fireInterval = 0;
        int32_t bossLevel = 0;
        int32_t recreations = 0, rebirths = 0, reincarnations = 0;
    } seen_;
    SeriesRow lastRow_;
    bool panelShown_ = false;
    int64_t coinsEarned_ = 0, coinsSpent_ = 0, gemsEarned_ = 0, gemsSpent_ = 0;
    int upgrades_ = 0;
};

// Rows into a file: CSV with a header line, or JSON Lines when the name ends
// in ".jsonl".
class SeriesWriter {
public:
    // False with a message on `err` when the file cannot be written.
    bool open(const std::string& path, std::ostream& err);
    void write(const SeriesRow& r);
    // Flushes and closes; false with a message when a write failed.
    bool close(std::ostream& err);
    bool isOpen() const { return out_.is_open(); }

    static const char* csvHeader();
    static std::string csvLine(const SeriesRow& r);
    static std::string jsonLine(const SeriesRow& r);

private:
    std::string path_;
    std::ofstream out_;
    bool json_ = false;
};

}  // namespace app
