// The headless run's course: the series it writes (--series), its players
// (--player idle|active) and the milestones the summary ends with. Each case
// runs the executable, as a designer does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Series.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(s);
    while (std::getline(in, cell, by)) out.push_back(cell);
    return out;
}

// A CSV series as rows of named cells.
using Row = std::map<std::string, std::string>;
std::vector<Row> readCsv(const fs::path& p) {
    std::vector<std::string> lines = split(slurp(p), '\n');
    std::vector<Row> rows;
    if (lines.empty()) return rows;
    const std::vector<std::string> names = split(lines[0], ',');
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = split(lines[i], ',');
        EXPECT_EQ(cells.size(), names.size()) << "line " << i + 1 << ": " << lines[i];
        Row r;
        for (size_t c = 0; c < names.size() && c < cells.size(); ++c) r[names[c]] = cells[c];
        rows.push_back(r);
    }
    return rows;
}

// The value after "NAME: " on its summary line, up to the line's end.
std::string summaryValue(const std::string& out, const std::string& name) {
    const size_t at = out.find("\n" + name + ": ");
    if (at == std::string::npos) return "(missing " + name + ")";
    const size_t from = at + name.size() + 3;
    return out.substr(from, out.find('\n', from) - from);
}

class SeriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "idle-series-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the executable; returns its standard output, the status in `status`.
    std::string run(const std::string& args, int* status = nullptr) {
        const fs::path out = dir / "out.txt";
        const std::string cmd = "TMPDIR='" + dir.string() + "' XDG_DATA_HOME='" + dir.string() + "/data' '" +
                                IDLE_BINARY + "' " + args + " > '" + out.string() + "' 2> '" + (dir / "err.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        else EXPECT_EQ(rc, 0) << args << ": " << slurp(dir / "err.txt");
        return slurp(out);
    }

    fs::path dir;
};

// The same seed writes the same series, to the last byte; and the last row
// (the end of the run) says what the summary says.
TEST_F(SeriesTest, ASeededSeriesRepeatsAndEndsWhereTheSummaryEnds) {
    const fs::path a = dir / "a.csv", b = dir / "b.csv";
    const std::string summary = run("--headless --seconds 130 --seed 5 --every 30 --series " + a.string());
    run("--headless --seconds 130 --seed 5 --every 30 --series " + b.string());
    ASSERT_FALSE(slurp(a).empty());
    EXPECT_EQ(slurp(a), slurp(b));

    const std::vector<Row> rows = readCsv(a);
    ASSERT_EQ(rows.size(), 6u) << "0, 30, 60, 90, 120 and the end at 130";
    EXPECT_EQ(slurp(a).substr(0, slurp(a).find('\n')), app::SeriesWriter::csvHeader());
    EXPECT_EQ(rows.front().at("t"), "0");
    EXPECT_EQ(rows[1].at("t"), "30");
    const Row& end = rows.back();
    EXPECT_EQ(end.at("t"), "130");
    EXPECT_EQ(end.at("coins"), summaryValue(summary, "coins (jin)"));
    EXPECT_EQ(end.at("kills"), summaryValue(summary, "kills (shadishu)"));
    EXPECT_EQ(end.at("gems"), summaryValue(summary, "gems (lvbaoshi)"));
    EXPECT_EQ(end.at("enemy_level"), summaryValue(summary, "enemy level (direndengji)"));
    EXPECT_EQ(end.at("player_level"), summaryValue(summary, "player level (playdengji)"));
    EXPECT_EQ(end.at("deaths"), split(summaryValue(summary, "deaths"), ' ')[0]);
    EXPECT_EQ(end.at("recreations"), split(summaryValue(summary, "re-creations"), ' ')[0]);
    // What came in and went out adds up to where the coins went, from the
    // first row to the last, give or take what a restart takes back from the
    // last save (a death loses at most two seconds' earnings).
    int64_t earned = 0, spent = 0, upgrades = 0;
    for (const Row& r : rows) {
        earned += std::stoll(r.at("coins_earned"));
        spent += std::stoll(r.at("coins_spent"));
        upgrades += std::stoll(r.at("upgrades"));
    }
    EXPECT_GT(upgrades, 0);
    EXPECT_GT(spent, 0);
    EXPECT_GE(std::stoll(rows.front().at("coins")) + earned - spent, std::stoll(end.at("coins")));
}

// A death shows in the deaths column from the row at its time on, not before;
// the summary's first and last deaths are those of the series.
TEST_F(SeriesTest, ADeathIsInTheDeathsColumnAtItsTime) {
    const fs::path p = dir / "d.csv";
    const std::string summary = run("--headless --seconds 60 --seed 7 --every 0.1 --series " + p.string());
    // "2 (first at 20.3 s)": the idle player's first minute with this seed.
    const std::vector<std::string> deaths = split(summaryValue(summary, "deaths"), ' ');
    ASSERT_EQ(deaths.size(), 5u) << summaryValue(summary, "deaths");
    const double first = std::stod(deaths[3]);
    const double last = std::stod(split(summaryValue(summary, "last death at"), ' ')[0]);
    ASSERT_LT(first, last);
    int seen = 0;
    for (const Row& r : readCsv(p)) {
        const double t = std::stod(r.at("t"));
        const int n = std::stoi(r.at("deaths"));
        if (t < first - 0.05) EXPECT_EQ(n, 0) << "at " << t;
        if (t >= first + 0.05 && t < last - 0.05) EXPECT_EQ(n, 1) << "at " << t;
        if (t >= last + 0.05) EXPECT_EQ(n, std::stoi(deaths[0])) << "at " << t;
        // The craft has no hit points left when the panel shows.
        if (n > seen) EXPECT_LT(std::stoi(r.at("hp")), 0) << "at " << t;
        seen = n;
    }
    EXPECT_EQ(seen, std::stoi(deaths[0]));
}

// JSON Lines: the same values, one object a line, no header.
TEST_F(SeriesTest, JsonLinesHoldTheSameRows) {
    const fs::path csv = dir / "s.csv", jsonl = dir / "s.jsonl";
    run("--headless --seconds 20 --seed 3 --every 10 --series " + csv.string());
    run("--headless --seconds 20 --seed 3 --every 10 --series " + jsonl.string());
    const std::vector<Row> rows = readCsv(csv);
    const std::vector<std::string> lines = split(slurp(jsonl), '\n');
    ASSERT_EQ(lines.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string expected = "{";
        for (const std::string& name : split(app::SeriesWriter::csvHeader(), ','))
            expected += (expected.size() > 1 ? ",\"" : "\"") + name + "\":" + rows[i].at(name);
        EXPECT_EQ(lines[i], expected + "}");
    }
}

TEST_F(SeriesTest, BadSeriesOptionsAreRefused) {
    const struct {
        const char* args;
        const char* error;
    } cases[] = {
        {"--headless --every 5", "--every needs --series"},
        {"--headless --series x.csv --every 0", "--every must be a number of seconds from 1/60"},
        {"--headless --player lazy", "--player must be idle or active, not 'lazy'"},
        {"--screenshot x.png --series x.csv", "--series does not apply to --screenshot"},
        {"--headless --seconds 1 --series /nonexistent/folder/s.csv", "cannot write the series /nonexistent/folder/s.csv"},
    };
    for (const auto& c : cases) {
        int status = 0;
        run(c.args, &status);
        EXPECT_EQ(status, 2) << c.args;
        EXPECT_NE(slurp(dir / "err.txt").find(c.error), std::string::npos) << c.args << ": " << slurp(dir / "err.txt");
    }
}

// Left alone the craft never gets past the level before the first
// re-creation; played, it re-creates and is reborn within a quarter of an hour.
TEST_F(SeriesTest, TheActivePlayerRecreatesAndIsRebornWhereTheIdleOneIsNot) {
    const std::string idle = run("--headless --seconds 900 --seed 11 --player idle");
    const std::string active = run("--headless --seconds 900 --seed 11 --player active");
    EXPECT_EQ(summaryValue(idle, "player"), "idle");
    EXPECT_EQ(summaryValue(idle, "re-creations"), "0");
    EXPECT_EQ(summaryValue(idle, "rebirths"), "0");
    EXPECT_LT(std::stoi(summaryValue(idle, "enemy level reached")), 30);
    EXPECT_EQ(summaryValue(active, "player"), "active");
    EXPECT_NE(summaryValue(active, "re-creations"), "0") << active;
    EXPECT_NE(summaryValue(active, "rebirths"), "0") << active;
    EXPECT_GE(std::stoi(summaryValue(active, "enemy level reached")), 30);
    // It pressed what it bought with; what it never reached is said.
    EXPECT_NE(active.find("active player pressed: "), std::string::npos);
    EXPECT_NE(active.find("zhuanshengBT1 "), std::string::npos) << active;
    EXPECT_EQ(idle.find("active player"), std::string::npos);
}

// A craft strong enough for the boss calls it and beats it: the boss kill
// is counted, and so are the boss's coins in what was earned.
TEST_F(SeriesTest, TheActivePlayerCallsABossItCanBeatAndTheKillIsCounted) {
    const fs::path save = dir / "strong.db", p = dir / "boss.csv";
    std::ofstream(dir / "strong.script")
        << "set-float shanghai 100000000\nset-int playzonghp 1000000\nset-int playhp 1000000\n";
    run("script " + (dir / "strong.script").string() + " --save " + save.string());
    const std::string out =
        run("--headless --seconds 40 --seed 2 --player active --save " + save.string() + " --every 1 --series " + p.string());
    const std::vector<std::string> kills = split(summaryValue(out, "boss kills"), ' ');
    ASSERT_GE(kills.size(), 1u);
    ASSERT_GE(std::stoi(kills[0]), 1) << out;
    const std::vector<Row> rows = readCsv(p);
    bool paid = false;
    int before = 0;
    for (const Row& r : rows) {
        const int n = std::stoi(r.at("boss_kills"));
        if (n > before && std::stoll(r.at("coins_earned")) >= 1000000) paid = true;
        before = n;
    }
    EXPECT_TRUE(paid) << "a boss pays a million coins";
    EXPECT_EQ(std::to_string(before), kills[0]);
}

}  // namespace
