// Tests of the persistent key-value store (platform/Store).
#include "platform/store/StorePart.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace {

namespace fs = std::filesystem;
using eng::Log;
using eng::Store;

using Cause = eng::StoreRecovery::Cause;

// Reads the whole file as raw bytes, so contents can be compared exactly. A file that cannot be
// opened gives an empty string, the same as an empty file, so a test that must tell them apart
// checks `fs::exists` first.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, creating the file if needed. The length comes from `bytes.size()`,
// not from a terminator, so zero bytes inside database pages are written too.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A line counts when it is both flagged as an error and contains the text, so a warning with the
// same words does not satisfy a test.
bool hasErrorContaining(const Log& log, const std::string& text) {
    for (auto& l : log.lines())
        if (l.error && l.text.find(text) != std::string::npos) return true;
    return false;
}

// Joins the log into one string for failure messages, marking the error lines so that a failed
// expectation shows what the store said.
std::string allLines(const Log& log) {
    std::string s;
    for (auto& l : log.lines()) s += (l.error ? "[error] " : "") + l.text + "\n";
    return s;
}

// Runs SQL on a raw connection to the file (to build wrong files, hold locks).
void rawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before `sqlite3_free` releases it, and the connection is closed before
    // `rc` is asserted, so SQL that fails leaves no lock or open handle on the file. An ASSERT
    // here returns from this helper alone: the calling test goes on.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Makes a folder no other test uses. The process id separates test runs going on at the same time,
// the static counter separates tests within one process: process 4242 gets storetest-4242-0, then
// storetest-4242-1. `create_directory` returns false for a folder left by an earlier process with
// the same id, and the loop then tries the next number; a real failure throws and ends the loop.
fs::path makeTempDir() {
    static int counter = 0;
    fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path p = base / ("storetest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        if (fs::create_directory(p)) return p;
    }
}

// Base fixture: a fresh folder per test, with the save at `path_` inside it. Backups, journals and
// files moved aside are named after `path_`, so they land in the same folder and go away with it.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        path_ = (dir_ / "save.db").string();
    }
    void TearDown() override {
        // With an error code `remove_all` reports failure instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::unique_ptr<Store> open() { return Store::open(path_, log_); }
    // Opens, asserting the file opened cleanly.
    std::unique_ptr<Store> openClean() {
        // Uses EXPECT because ASSERT needs a function returning void. The result can therefore
        // still be null, and callers that use it assert that themselves. Calling this and dropping
        // the result opens and closes the store at once, which several tests use to make the
        // backup.
        auto s = open();
        EXPECT_NE(s, nullptr) << allLines(log_);
        if (s) {
            EXPECT_FALSE(s->recovery().happened()) << allLines(log_);
        }
        return s;
    }

    fs::path dir_;
    // Read by `open()` at each call, so a test or derived fixture may point it elsewhere before
    // opening.
    std::string path_;
    // Stores opened here go on logging to it after `open` returns, for failed commits and for
    // floats read as the default, so it has to outlive them. It also gathers lines over a whole
    // test; tests clear it before looking for what one step said.
    Log log_;
};

// ---------------------------------------------------------------------------
// Semantics, the same for the file and the in-memory store.

enum class Backend { Memory, File };

class StoreSemanticsTest : public TempDirTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        // The base part has to run first: it makes the folder and sets `path_`, which the file
        // backend opens on the next line.
        TempDirTest::SetUp();
        store_ = GetParam() == Backend::Memory ? Store::inMemory() : Store::open(path_, log_);
        ASSERT_NE(store_, nullptr) << allLines(log_);
    }
    // Declared in the derived class, so it is destroyed before `log_` in the base. It is still
    // open when TearDown removes the folder, which POSIX permits: open files stay usable after
    // they are unlinked.
    std::unique_ptr<Store> store_;
};

// Asking for the same missing key with two defaults shows that a read does not store the default:
// had 17 been kept, the second call would give 17 and not -3. The store not being dirty afterwards
// says the same.
TEST_P(StoreSemanticsTest, MissingKeysGiveTheDefault) {
    EXPECT_EQ(store_->getInt("nope", 17), 17);
    EXPECT_EQ(store_->getInt("nope", -3), -3);
    EXPECT_EQ(store_->getFloat("nope", 2.5f), 2.5f);
    EXPECT_FALSE(store_->hasInt("nope"));
    EXPECT_FALSE(store_->hasFloat("nope"));
    EXPECT_FALSE(store_->dirty());
    EXPECT_FALSE(store_->recovery().happened());
}

// A value is identified by key and type together, so one key can hold an int and a float side by
// side. Setting one must neither convert to nor overwrite the other, both while the writes are
// pending and after the commit.
TEST_P(StoreSemanticsTest, IntsAndFloatsAreSeparatePerKey) {
    store_->setInt("k", 5);
    EXPECT_TRUE(store_->hasInt("k"));
    EXPECT_FALSE(store_->hasFloat("k"));
    EXPECT_EQ(store_->getFloat("k", 9.f), 9.f);

    store_->setFloat("k", 1.25f);
    EXPECT_EQ(store_->getInt("k", 0), 5);
    EXPECT_EQ(store_->getFloat("k", 0.f), 1.25f);

    store_->setFloat("f", 3.5f);
    EXPECT_FALSE(store_->hasInt("f"));
    EXPECT_EQ(store_->getInt("f", -1), -1);

    ASSERT_TRUE(store_->commit());
    EXPECT_EQ(store_->getInt("k", 0), 5);
    EXPECT_EQ(store_->getFloat("k", 0.f), 1.25f);
    EXPECT_FALSE(store_->hasInt("f"));
}

TEST_P(StoreSemanticsTest, WritesAreSeenAtOnceAndOverwrite) {
    store_->setInt("a", 1);
    EXPECT_EQ(store_->getInt("a", 0), 1);
    store_->setInt("a", 2);
    EXPECT_EQ(store_->getInt("a", 0), 2);
    ASSERT_TRUE(store_->commit());
    // Overwrites a value that is already committed, unlike the write of 2 above, which replaced a
    // pending one.
    store_->setInt("a", 3);
    EXPECT_EQ(store_->getInt("a", 0), 3);
}

TEST_P(StoreSemanticsTest, DirtyUntilCommitted) {
    EXPECT_TRUE(store_->commit());  // nothing to do
    store_->setInt("a", 1);
    EXPECT_TRUE(store_->dirty());
    ASSERT_TRUE(store_->commit());
    EXPECT_FALSE(store_->dirty());
    store_->setInt("a", 1);  // the same value again: nothing to write
    EXPECT_FALSE(store_->dirty());
    // The key has an int but no float yet, so even a float equal to the usual default of 0 is a
    // change that must be written.
    store_->setFloat("a", 0.f);
    EXPECT_TRUE(store_->dirty());
    ASSERT_TRUE(store_->commit());
    // 0.f == -0.f is true in C++, so a store comparing floats by value would skip this write and
    // lose the sign. The comparison has to be on the bits: 0x00000000 against 0x80000000.
    store_->setFloat("a", -0.f);  // a different float bit pattern
    EXPECT_TRUE(store_->dirty());
    ASSERT_TRUE(store_->commit());
    store_->deleteAll();
    EXPECT_TRUE(store_->dirty());
    ASSERT_TRUE(store_->commit());
    EXPECT_FALSE(store_->dirty());
}

// `deleteAll` has to hide committed values (a, b) and pending ones (c) alike, but not what is set
// after it (d). The commit must keep that order: were the deletion applied after the writes, d
// would be lost.
TEST_P(StoreSemanticsTest, DeleteAllIsSeenAtOnce) {
    store_->setInt("a", 1);
    store_->setFloat("b", 2.f);
    ASSERT_TRUE(store_->commit());
    store_->setInt("c", 3);
    store_->deleteAll();
    EXPECT_FALSE(store_->hasInt("a"));
    EXPECT_FALSE(store_->hasFloat("b"));
    EXPECT_FALSE(store_->hasInt("c"));
    store_->setInt("d", 4);
    EXPECT_EQ(store_->getInt("d", 0), 4);
    ASSERT_TRUE(store_->commit());
    EXPECT_FALSE(store_->hasInt("a"));
    EXPECT_EQ(store_->getInt("d", 0), 4);
}

// The generator turns the parameter into a readable test name, so a failure shows which backend it
// came from rather than an index.
INSTANTIATE_TEST_SUITE_P(Backends, StoreSemanticsTest, ::testing::Values(Backend::Memory, Backend::File),
                         [](const auto& info) { return info.param == Backend::Memory ? "Memory" : "File"; });

TEST(StoreInMemoryTest, HasNoFileAndCommits) {
    auto s = Store::inMemory();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->path(), ":memory:");
    s->setInt("a", 1);
    EXPECT_TRUE(s->commit());
    EXPECT_FALSE(s->dirty());
    EXPECT_EQ(s->getInt("a", 0), 1);
}

// ---------------------------------------------------------------------------
// Persistence.

using StoreFileTest = TempDirTest;

// The inner block closes the first store before the second opens. That is required: a file held by
// an open store is refused to any other, and the second open would give null.
TEST_F(StoreFileTest, CommittedValuesSurviveReopen) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->path(), path_);
        s->setInt("level", 12);
        s->setFloat("level", 0.75f);
        s->setFloat("gold", 1234.5f);
        ASSERT_TRUE(s->commit());
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("level", 0), 12);
    EXPECT_EQ(s->getFloat("level", 0.f), 0.75f);
    EXPECT_EQ(s->getFloat("gold", 0.f), 1234.5f);
    EXPECT_FALSE(s->hasInt("gold"));
    EXPECT_FALSE(s->dirty());
}

// Destroying a store must not commit what is pending. The key `kept` goes to 1 in a commit and
// then to 2 without one, so 1 has to come back; 2 would mean the destructor saved it.
TEST_F(StoreFileTest, UncommittedWritesAreLostCommittedOnesKept) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setInt("kept", 1);
        ASSERT_TRUE(s->commit());
        s->setInt("kept", 2);
        s->setInt("lost", 3);
        s->setFloat("lostf", 4.f);
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("kept", 0), 1);
    EXPECT_FALSE(s->hasInt("lost"));
    EXPECT_FALSE(s->hasFloat("lostf"));
}

TEST_F(StoreFileTest, DeleteAllAndLaterWritesLandTogether) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setInt("old", 1);
        s->setFloat("oldf", 1.f);
        ASSERT_TRUE(s->commit());
        s->deleteAll();
        s->setInt("new", 2);
        // Not committed: neither the deletion nor the write reaches the file.
    }
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getInt("old", 0), 1);
        EXPECT_EQ(s->getFloat("oldf", 0.f), 1.f);
        EXPECT_FALSE(s->hasInt("new"));
        // This time the deletion is committed along with the writes. The key `old` was an int and
        // is now set as a float, so afterwards its int must be gone while its float reads 5: the
        // deletion took the earlier row and not the later one.
        s->deleteAll();
        s->setInt("new", 2);
        s->setFloat("old", 5.f);
        ASSERT_TRUE(s->commit());
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->hasInt("old"));
    EXPECT_FALSE(s->hasFloat("oldf"));
    EXPECT_EQ(s->getInt("new", 0), 2);
    EXPECT_EQ(s->getFloat("old", 0.f), 5.f);
}

TEST_F(StoreFileTest, CreatesParentFolders) {
    // None of the folders a, b and c exists, so opening has to create the whole chain and not just
    // the last one.
    path_ = (dir_ / "a" / "b" / "c" / "save.db").string();
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setInt("x", 1);
        ASSERT_TRUE(s->commit());
    }
    EXPECT_TRUE(fs::is_regular_file(path_));
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("x", 0), 1);
}

TEST_F(StoreFileTest, UnusablePathGivesNullAndLogs) {
    // An ordinary file stands where a folder is needed, so creating the parent folder fails. The
    // second half covers the other way round, a folder standing where the save itself should be.
    writeFile(dir_ / "file", "not a folder");
    EXPECT_EQ(Store::open((dir_ / "file" / "save.db").string(), log_), nullptr);
    EXPECT_TRUE(hasErrorContaining(log_, "cannot create the folder")) << allLines(log_);

    log_.clear();
    fs::create_directory(dir_ / "adir");
    EXPECT_EQ(Store::open((dir_ / "adir").string(), log_), nullptr);
    EXPECT_TRUE(hasErrorContaining(log_, "not a regular file")) << allLines(log_);
}

TEST_F(StoreFileTest, OpenKeepsABackupOfTheGoodFileWalIncluded) {
    auto first = openClean();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(fs::exists(path_ + ".bak"));  // a new file has nothing worth a backup
    first->setInt("a", 1);
    first->setFloat("b", 2.5f);
    ASSERT_TRUE(first->commit());
    // `first` stays open, so its commit sits in the WAL: a copy of both files
    // now is what a crash leaves.
    ASSERT_TRUE(fs::exists(path_ + "-wal"));
    fs::create_directory(dir_ / "crash");
    const std::string crashed = (dir_ / "crash" / "save.db").string();
    // The shared-memory file is left out of the copy on purpose: SQLite rebuilds it from the log.
    // The main file alone may lack the values just committed, so a backup made by copying only
    // that file would miss them.
    fs::copy_file(path_, crashed);
    fs::copy_file(path_ + "-wal", crashed + "-wal");
    first.reset();
    {
        auto second = Store::open(crashed, log_);
        ASSERT_NE(second, nullptr);
        EXPECT_FALSE(second->recovery().happened());
        ASSERT_TRUE(fs::exists(crashed + ".bak"));
        EXPECT_FALSE(fs::exists(crashed + ".bak.tmp"));
        // The backup was taken while opening, so it holds 1 here. Reading 1 from it further down
        // shows that it is a separate copy and does not follow the live save.
        second->setInt("a", 99);  // later changes are not in the backup
        ASSERT_TRUE(second->commit());
    }

    fs::create_directory(dir_ / "copy");
    // Only the backup is copied, without any journal beside it, and it is opened as a save in its
    // own right. It must therefore be a complete database by itself, with the log's content
    // already merged in.
    fs::copy_file(crashed + ".bak", dir_ / "copy" / "save.db");
    auto copy = Store::open((dir_ / "copy" / "save.db").string(), log_);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->recovery().happened());
    EXPECT_EQ(copy->getInt("a", 0), 1);
    EXPECT_EQ(copy->getFloat("b", 0.f), 2.5f);
}

// A failed commit must change nothing: the pending deletion and writes stay visible to reads, the
// store stays dirty, and a later commit saves them without the caller setting them again.
TEST_F(StoreFileTest, FailedCommitLogsAndKeepsTheChanges) {
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    s->setInt("a", 1);
    s->setInt("b", 2);
    ASSERT_TRUE(s->commit());

    // Another connection holds the write lock: the commit fails (busy).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write. Until
    // the ROLLBACK below, no other connection can write to this file.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s->deleteAll();
    s->setInt("c", 3);
    log_.clear();
    EXPECT_FALSE(s->commit());
    EXPECT_TRUE(s->dirty());
    EXPECT_TRUE(hasErrorContaining(log_, "cannot save")) << allLines(log_);
    EXPECT_FALSE(s->hasInt("a"));
    EXPECT_EQ(s->getInt("c", 0), 3);
    EXPECT_FALSE(s->commit());  // still locked
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Nothing was set again since the failure, so what lands in the file is what the store kept: a
    // and b deleted, c equal to 3.
    EXPECT_TRUE(s->commit());
    EXPECT_FALSE(s->dirty());
    s.reset();
    s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->hasInt("a"));
    EXPECT_FALSE(s->hasInt("b"));
    EXPECT_EQ(s->getInt("c", 0), 3);
}

TEST_F(StoreFileTest, MissingFileIsRestoredFromTheBackup) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setInt("a", 7);
        ASSERT_TRUE(s->commit());
    }
    // A second open is needed, because the session that created the file made no backup: there was
    // nothing to back up at its start. This open finds a good file holding 7 and copies it.
    openClean();  // writes the backup
    ASSERT_TRUE(fs::exists(path_ + ".bak"));
    fs::remove(path_);
    auto s = open();
    ASSERT_NE(s, nullptr);
    // A save that is gone while its backup exists counts as a recovery, not as a first start. The
    // cause tells it apart from a damaged file, and since there was no file to set aside the moved
    // name stays empty.
    EXPECT_EQ(s->recovery().cause, Cause::Missing);
    EXPECT_TRUE(s->recovery().restored);
    EXPECT_EQ(s->recovery().movedAside, "") << "nothing was there to move";
    EXPECT_EQ(s->getInt("a", 0), 7);
}

TEST(StoreDefaultPathTest, FollowsXdgDataHomeThenHome) {
    // Copies the value into a string, since the pointer from `getenv` may become invalid once the
    // variable is changed. The optional keeps unset apart from set but empty, so that `restore`
    // can put back either state.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1);
        else ::unsetenv(name);
    };
    // Both are read before the first `setenv`. The checks below are EXPECTs, which do not leave
    // the test early, so the two restores at the end run even after a failure; other tests in this
    // process see the same environment.
    auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(Store::defaultPath("idleshooter"), "/data/xdg/idleshooter/save.db");
    EXPECT_EQ(Store::defaultPath("another-game"), "/data/xdg/another-game/save.db");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Store::defaultPath("idleshooter"), "/home/player/.local/share/idleshooter/save.db");
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(Store::defaultPath("idleshooter"), "/home/player/.local/share/idleshooter/save.db");
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);  // ignored: XDG base directories must be absolute
    EXPECT_EQ(Store::defaultPath("idleshooter"), "/home/player/.local/share/idleshooter/save.db");

    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

// ---------------------------------------------------------------------------
// Values read back exactly.

class StoreFloatBitsTest : public TempDirTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(StoreFloatBitsTest, FloatReadsBackBitExactAfterReopen) {
    // The parameter is the bit pattern and the comparisons are made on bits. Comparing as floats
    // would fail for NaN, which is unequal to itself, and would accept 0 for -0.
    float f = std::bit_cast<float>(GetParam());
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setFloat("f", f);
        EXPECT_EQ(std::bit_cast<uint32_t>(s->getFloat("f", 0.f)), GetParam());
        ASSERT_TRUE(s->commit());
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    // Needed for the 0.f case: the default passed below has the same bits, so a value that was
    // lost would otherwise read back as a match.
    ASSERT_TRUE(s->hasFloat("f"));
    EXPECT_EQ(std::bit_cast<uint32_t>(s->getFloat("f", 0.f)), GetParam());
}

// 0.1 and 1/3 have no exact binary form, so they change if rounded through short decimal text.
// 16777216 is 2^24, beyond which a float no longer holds every whole number. FLT_TRUE_MIN has the
// bits 0x00000001 and is lost where subnormals are flushed to zero. The signalling NaN has its
// quiet bit clear, which a conversion to double and back may set.
INSTANTIATE_TEST_SUITE_P(
    Values, StoreFloatBitsTest,
    ::testing::Values(std::bit_cast<uint32_t>(0.1f), std::bit_cast<uint32_t>(1.f / 3.f),
                      std::bit_cast<uint32_t>(0.f), std::bit_cast<uint32_t>(-0.f),
                      std::bit_cast<uint32_t>(16777216.f), std::bit_cast<uint32_t>(-123456.789f),
                      std::bit_cast<uint32_t>(FLT_MIN), std::bit_cast<uint32_t>(FLT_MAX),
                      std::bit_cast<uint32_t>(-FLT_MAX), std::bit_cast<uint32_t>(FLT_TRUE_MIN),
                      std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity()),
                      std::bit_cast<uint32_t>(-std::numeric_limits<float>::infinity()),
                      0x7fc00000u /* quiet NaN */, 0xffc00001u /* negative NaN with payload */,
                      0x7fa00001u /* signalling NaN */));

class StoreIntTest : public TempDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoreIntTest, IntReadsBackAfterReopen) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setInt("i", GetParam());
        ASSERT_TRUE(s->commit());
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    // The default is none of the tested values, so a missing key cannot pass for a stored 0.
    EXPECT_EQ(s->getInt("i", 12345), GetParam());
}

// INT_MIN and INT_MAX catch a narrower or unsigned type on the way to the file and back; the
// values between them need different byte widths in SQLite's variable-length integers.
INSTANTIATE_TEST_SUITE_P(Values, StoreIntTest, ::testing::Values(0, 1, -1, 255, 65536, INT_MAX, INT_MIN));

// ---------------------------------------------------------------------------
// Hostile key names go through bound parameters and round-trip.

const std::vector<std::string>& hostileKeys() {
    // Built once at the first call, so references into it stay valid. The two keys with a zero
    // byte give their length (3 + 1 + 6 = 10 and 3 + 1 + 5 = 9), because a string made from the
    // plain literal would stop at "nul" and both would become the same key.
    static const std::vector<std::string> keys = {
        "'; DROP TABLE kv; --",
        "\"; DROP TABLE kv; --",
        "it's",
        "a\"b",
        "x;y",
        "semi;colon; DELETE FROM kv;",
        "%s%n%d",
        "?1",
        ":name",
        "",
        " ",
        "键名 🎮",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        std::string(5000, 'k'),
        "\n\t\\",
    };
    return keys;
}

// The parameter is an index into `hostileKeys()`, so test output shows a number and not the raw
// key bytes.
class StoreHostileKeyTest : public TempDirTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(StoreHostileKeyTest, RoundTrips) {
    const std::string& key = hostileKeys()[GetParam()];
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        // Committed on its own first, so that the table holds a row before the odd key is used. If
        // the key's text were run as SQL, this row, or the whole table, would be missing after the
        // reopen.
        s->setInt("sentinel", 42);
        ASSERT_TRUE(s->commit());
        s->setInt(key, 7);
        s->setFloat(key, 8.5f);
        ASSERT_TRUE(s->commit());
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt(key, 0), 7);
    EXPECT_EQ(s->getFloat(key, 0.f), 8.5f);
    EXPECT_EQ(s->getInt("sentinel", 0), 42);
}

// Range leaves out its end, so the indexes run from 0 to size - 1, and a key added to the list is
// tested without a change here.
INSTANTIATE_TEST_SUITE_P(Keys, StoreHostileKeyTest, ::testing::Range<size_t>(0, hostileKeys().size()));

TEST_F(StoreFileTest, HostileKeysStayDistinct) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        // Each key holds its own index, which exposes keys that merge. Were keys cut at the zero
        // byte, numbers 12 and 13 would both be stored as "nul", the later write would win, and
        // key 12 would read 13.
        for (size_t i = 0; i < hostileKeys().size(); ++i) s->setInt(hostileKeys()[i], static_cast<int>(i));
        ASSERT_TRUE(s->commit());
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    for (size_t i = 0; i < hostileKeys().size(); ++i)
        EXPECT_EQ(s->getInt(hostileKeys()[i], -1), static_cast<int>(i)) << "key #" << i;
    // The shared beginning of the two zero-byte keys was not itself set, so finding it would mean
    // that a key was cut short.
    EXPECT_FALSE(s->hasInt("nul"));
}

// ---------------------------------------------------------------------------
// Damaged files are kept aside; the backup is restored, else a fresh start.

enum class Damage { Garbage, Empty, Truncated, ScribbledPage, OtherDatabase, WrongVersion, WrongColumns, BadRow };

// These strings become part of test names, where GoogleTest accepts only letters, digits and
// underscores. The switch has no default, so a compiler can warn when a new kind lacks a name.
const char* damageName(Damage d) {
    switch (d) {
    case Damage::Garbage: return "Garbage";
    case Damage::Empty: return "Empty";
    case Damage::Truncated: return "Truncated";
    case Damage::ScribbledPage: return "ScribbledPage";
    case Damage::OtherDatabase: return "OtherDatabase";
    case Damage::WrongVersion: return "WrongVersion";
    case Damage::WrongColumns: return "WrongColumns";
    case Damage::BadRow: return "BadRow";
    }
    return "?";
}

// Expects a closed save with no write-ahead log beside it. With a log present, SQLite could read
// the newer pages from there and not see the bytes changed here.
void damage(const std::string& path, Damage d) {
    switch (d) {
    case Damage::Garbage: {
        // The seed is fixed and the generator's output is set by the C++ standard, so the same
        // garbage is tested at every run.
        std::mt19937 rng(7);
        std::string bytes(8192, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        writeFile(path, bytes);
        break;
    }
    case Damage::Empty:
        writeFile(path, "");
        break;
    case Damage::Truncated:
        fs::resize_file(path, fs::file_size(path) / 2);
        break;
    case Damage::ScribbledPage: {
        std::string bytes = readFile(path);
        // The overwritten range ends at byte 12288, so the file has to be longer.
        // `StoreDamageTest::fill` makes sure of it: its 400 long keys alone come to 14290 bytes of
        // text.
        ASSERT_GT(bytes.size(), 3 * 4096u);
        // Covers the second and third pages of 4096 bytes and leaves the first one, with the
        // header and the schema, intact. The file can thus still look like a proper store when
        // opened, and the damage shows only when the table's pages are read. The bytes vary with
        // the position: 0xA5 at 4096, 0xBA at 4097.
        for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
        writeFile(path, bytes);
        break;
    }
    case Damage::OtherDatabase:
        fs::remove(path);
        rawExec(path, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('me', 3);");
        break;
    case Damage::WrongVersion:
        // Changes one field of the header and leaves the rows readable, so the version is what has
        // to give the file away.
        rawExec(path, "PRAGMA user_version = 7;");
        break;
    case Damage::WrongColumns:
        fs::remove(path);
        rawExec(path, "CREATE TABLE kv(key TEXT, value TEXT); PRAGMA user_version = 1;");
        break;
    case Damage::BadRow:
        // The table takes this row without an error, so SQL does not guard the type column. The
        // store has to notice the unknown type 9 when it opens the file.
        rawExec(path, "INSERT INTO kv(key, type, value) VALUES('evil', 9, 1);");
        break;
    }
}

// One kind of damage, with or without a backup to come back from. `damageCases` pairs the two in
// all combinations.
struct DamageCase {
    Damage damage;
    bool withBackup;
};

class StoreDamageTest : public TempDirTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // Fills the store with many keys (several pages) holding `value`.
    void fill(Store& s, int value) {
        // The value tells which session wrote the rows, and `a` is a short key to check first. The
        // many long keys spread the table over enough pages for the damage that needs them.
        for (int i = 0; i < 400; ++i) s.setInt("some/rather/long/key/name/number/" + std::to_string(i), value);
        s.setInt("a", value);
    }
};

TEST_P(StoreDamageTest, IsMovedAsideAndRecovered) {
    const DamageCase c = GetParam();
    // With a backup, the first session writes 1s and the second open copies them before 2s replace
    // them in the save. After the damage, 1 means the backup was restored, while 2 would mean
    // values were taken from the damaged file. Without a backup there is a single session, since
    // the open that creates a file makes none.
    if (c.withBackup) {
        {
            auto s = openClean();
            ASSERT_NE(s, nullptr);
            fill(*s, 1);
            ASSERT_TRUE(s->commit());
        }
        {
            auto s = openClean();  // backs up the file holding 1s
            ASSERT_NE(s, nullptr);
            fill(*s, 2);
            ASSERT_TRUE(s->commit());
        }
        ASSERT_TRUE(fs::exists(path_ + ".bak"));
    } else {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        fill(*s, 2);
        ASSERT_TRUE(s->commit());
        s.reset();
        ASSERT_FALSE(fs::exists(path_ + ".bak"));
    }
    // Closing the last connection merges the log into the main file and deletes it, so the damage
    // below acts on the whole content.
    ASSERT_FALSE(fs::exists(path_ + "-wal"));
    damage(path_, c.damage);
    // Taken after the damage, to show that the file is set aside byte for byte. It may still hold
    // something worth rescuing, so recovery must not repair or shorten it.
    const std::string damaged = readFile(path_);
    // A name taken by an earlier accident must not be reused.
    writeFile(path_ + ".corrupt-1", "an older damaged file");

    log_.clear();
    auto s = open();
    ASSERT_NE(s, nullptr) << allLines(log_);
    const std::string aside = path_ + ".corrupt-2";
    EXPECT_EQ(readFile(path_ + ".corrupt-1"), "an older damaged file");
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(readFile(aside), damaged);
    EXPECT_TRUE(hasErrorContaining(log_, "is damaged")) << allLines(log_);
    // The log has to name the new file, so that the player can find it.
    EXPECT_TRUE(hasErrorContaining(log_, aside)) << allLines(log_);
    EXPECT_EQ(s->recovery().cause, Cause::Damaged);
    EXPECT_EQ(s->recovery().movedAside, aside);
    EXPECT_FALSE(s->recovery().reason.empty());
    EXPECT_EQ(s->recovery().restored, c.withBackup);
    if (c.withBackup) {
        EXPECT_EQ(s->getInt("a", 0), 1);
        EXPECT_EQ(s->getInt("some/rather/long/key/name/number/399", 0), 1);
    } else {
        EXPECT_FALSE(s->hasInt("a"));
    }
    s->setInt("after", 5);
    ASSERT_TRUE(s->commit());
    s.reset();

    // The recovered store is sound.
    s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("after", 0), 5);
    EXPECT_EQ(readFile(aside), damaged);
}

// Eight kinds, each with and without a backup, give 16 cases. The name generator below makes them
// readable, as in Garbage_WithBackup.
std::vector<DamageCase> damageCases() {
    std::vector<DamageCase> v;
    for (Damage d : {Damage::Garbage, Damage::Empty, Damage::Truncated, Damage::ScribbledPage, Damage::OtherDatabase,
                     Damage::WrongVersion, Damage::WrongColumns, Damage::BadRow})
        for (bool b : {true, false}) v.push_back({d, b});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreDamageTest, ::testing::ValuesIn(damageCases()), [](const auto& info) {
    return std::string(damageName(info.param.damage)) + (info.param.withBackup ? "_WithBackup" : "_NoBackup");
});

TEST_F(StoreFileTest, DamagedBackupIsMovedAsideToo) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setInt("a", 1);
        ASSERT_TRUE(s->commit());
    }
    // Makes the backup holding 1, which is then spoiled together with the save. With neither
    // usable, the store must still open, empty.
    openClean();
    ASSERT_TRUE(fs::exists(path_ + ".bak"));
    writeFile(path_, "garbage garbage garbage");
    writeFile(path_ + ".bak", "backup garbage");
    auto s = open();
    ASSERT_NE(s, nullptr) << allLines(log_);
    EXPECT_EQ(s->recovery().cause, Cause::Damaged);
    EXPECT_FALSE(s->recovery().restored);
    // The report names the save that was set aside and not the backup. The numbering goes by file
    // name, so both get the suffix 1: one after the save's name, one after the backup's.
    EXPECT_EQ(s->recovery().movedAside, path_ + ".corrupt-1");
    EXPECT_FALSE(s->hasInt("a"));
    EXPECT_EQ(readFile(path_ + ".corrupt-1"), "garbage garbage garbage");
    EXPECT_EQ(readFile(path_ + ".bak.corrupt-1"), "backup garbage");
    EXPECT_TRUE(hasErrorContaining(log_, path_ + ".corrupt-1")) << allLines(log_);
}

// ---------------------------------------------------------------------------
// A process killed (SIGKILL) in the middle of a stream of commits leaves a
// store that opens cleanly and holds exactly one frame.

constexpr int kKeysPerFrame = 20;

// Frame 7 with key 4 gives "set1/k4" with `deleteAll`, as 7 % 3 is 1, and plain "k4" without it.
std::string frameKey(bool withDeleteAll, int frame, int j) {
    // With deleteAll each frame writes one of three key sets, so a torn
    // frame would show keys of two sets.
    return withDeleteAll ? "set" + std::to_string(frame % 3) + "/k" + std::to_string(j) : "k" + std::to_string(j);
}

// The child's side of the kill test; it is meant to be killed inside the loop. It leaves through
// `_exit` so that the copied test program runs no exit handlers. The codes tell the causes apart:
// 2 for a store that did not open cleanly, 3 for a failed commit, 4 for a failed write to the
// pipe.
[[noreturn]] void commitForever(const std::string& path, int fd, bool withDeleteAll) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    Log log;
    auto s = Store::open(path, log);
    if (!s || s->recovery().happened()) ::_exit(2);
    // Goes on from the last saved frame, so numbers keep growing over the rounds and the parent
    // can ask for progress in each of them.
    int frame = s->getInt("frame", 0);
    for (int i = 0; i < 1000000; ++i) {
        ++frame;
        // Has to come before the writes: it also removes "frame", which is set again right after
        // it.
        if (withDeleteAll) s->deleteAll();
        s->setInt("frame", frame);
        for (int j = 0; j < kKeysPerFrame; ++j) {
            s->setInt(frameKey(withDeleteAll, frame, j), frame);
            // The half tells the float from the int and is exact in a float below 2^23 = 8388608.
            // Eight rounds of at most 1000000 loops stay under that.
            s->setFloat(frameKey(withDeleteAll, frame, j), static_cast<float>(frame) + 0.5f);
        }
        if (!s->commit()) ::_exit(3);
        // Sent after the commit has returned, so a number the parent reads stands for a frame that
        // must be in the file.
        if (::write(fd, &frame, sizeof frame) != sizeof frame) ::_exit(4);
    }
    ::_exit(0);
}

class StoreKillTest : public TempDirTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoreKillTest, KilledMidStreamLeavesOneWholeFrame) {
    const bool withDeleteAll = GetParam();
    // Fixed seeds give the same commit counts and delays at every run; the exact point of the kill
    // still depends on scheduling.
    std::mt19937 rng(withDeleteAll ? 11 : 5);
    int lastSeen = 0;
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            commitForever(path_, fds[1], withDeleteAll);
        }
        ::close(fds[1]);
        // Let the child get through a random number of commits, then a little
        // random spin, then kill it wherever it is.
        const int wanted = 2 + static_cast<int>(rng() % 60);
        int acked = 0, seen = 0;
        bool childAlive = true;
        while (seen < wanted) {
            int frame = 0;
            ssize_t n = ::read(fds[0], &frame, sizeof frame);
            // A child that exits early makes the read return 0 instead of waiting forever. This
            // works because the parent has closed its own copy of the pipe's write end; with that
            // copy open, the pipe would not reach its end.
            if (n != sizeof frame) {
                childAlive = false;
                break;
            }
            acked = frame;
            ++seen;
        }
        // Waits up to 399 microseconds by spinning, since a sleep this short may last far longer.
        // The delay moves the kill to different points within a commit.
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 400);
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        // Reaping the child first makes sure that it is gone, and its locks with it, before the
        // parent opens the same file.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(fds[0]);
        ASSERT_TRUE(childAlive) << "child exited early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        log_.clear();
        // Closed at the end of the round, before the next fork; the next child would otherwise
        // find the file in use.
        auto s = open();
        ASSERT_NE(s, nullptr) << allLines(log_);
        ASSERT_FALSE(s->recovery().happened()) << allLines(log_);
        const int frame = s->getInt("frame", -1);
        // May be larger than `acked`: the child went on committing after the last number the
        // parent read. A smaller one would mean that a finished commit was lost.
        EXPECT_GE(frame, acked);  // every acknowledged commit is there
        EXPECT_GT(frame, lastSeen);
        lastSeen = frame;
        for (int j = 0; j < kKeysPerFrame; ++j) {
            // All 20 keys must carry the number stored under "frame". One older or newer value
            // would mean that the kill left a commit half applied.
            EXPECT_EQ(s->getInt(frameKey(withDeleteAll, frame, j), -1), frame) << "round " << round << " key " << j;
            EXPECT_EQ(s->getFloat(frameKey(withDeleteAll, frame, j), -1.f), static_cast<float>(frame) + 0.5f);
            if (withDeleteAll) {
                // Frames +1 and +2 stand for the two other key sets. For frame 7, which uses set1,
                // these are set2 and set0, and both must be empty, as the deletion and the writes
                // belong to one commit.
                for (int other = 1; other <= 2; ++other) {
                    EXPECT_FALSE(s->hasInt(frameKey(true, frame + other, j)));
                    EXPECT_FALSE(s->hasFloat(frameKey(true, frame + other, j)));
                }
            }
        }
        // Later rounds build on the same file, so after a failure they would only repeat it.
        if (::testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreKillTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DeleteAllEachFrame" : "OverwriteEachFrame"; });

// ---------------------------------------------------------------------------
// One store at a time on a file.

TEST_F(StoreFileTest, ASecondOpenFailsNamingTheFileAndTheFirstGoesOn) {
    auto first = openClean();
    ASSERT_NE(first, nullptr);
    first->setInt("jin", 12345);
    ASSERT_TRUE(first->commit());

    Log other;
    EXPECT_EQ(Store::open(path_, other), nullptr);
    // The first store was opened by this same process, so the message must carry our own process
    // id. The check thus has to work within one process as well as between two.
    EXPECT_TRUE(hasErrorContaining(other, path_ + " is in use by another game (process " +
                                              std::to_string(::getpid()) + ")"))
        << allLines(other);

    // Another process is turned away as well, at once.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through `_exit` so that it does not run the destructor of its copy of
    // `first`, whose file and locks belong to the parent. Exit code 0 means the open was refused
    // with the expected words.
    if (pid == 0) {
        Log log;
        ::_exit(Store::open(path_, log) == nullptr && hasErrorContaining(log, "in use") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    // The refused attempts must not have harmed the store that was there first. This matters
    // within one process: POSIX record locks are dropped when any descriptor of the file is closed
    // there.
    first->setInt("jin", 12346);
    EXPECT_TRUE(first->commit());
    EXPECT_EQ(first->commitError(), "");
    first.reset();
    auto again = openClean();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getInt("jin", 0), 12346);
}

// Another name for the same file is the same save: a link to the file, a
// link to its folder, a hard link. The second game is refused at once, in
// this process and in another, and the first saves on as before.
TEST_F(StoreFileTest, ASecondOpenThroughAnotherNameFails) {
    enum class Kind { FileLink, FolderLink, HardLink };
    for (Kind kind : {Kind::FileLink, Kind::FolderLink, Kind::HardLink}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Each kind gets a folder of its own, real-0 to real-2, so that one round's save, backup
        // and lock cannot affect the next.
        const fs::path sub = dir_ / ("real-" + std::to_string(static_cast<int>(kind)));
        fs::create_directories(sub);
        const std::string real = (sub / "save.db").string();
        Log firstLog;
        auto first = Store::open(real, firstLog);
        ASSERT_NE(first, nullptr) << allLines(firstLog);
        first->setInt("jin", 1);
        ASSERT_TRUE(first->commit());

        std::string other;
        switch (kind) {
        case Kind::FileLink:
            other = (dir_ / ("link-" + std::to_string(static_cast<int>(kind)) + ".db")).string();
            fs::create_symlink(real, other);
            break;
        case Kind::FolderLink:
            fs::create_directory_symlink(sub, dir_ / "folder-link");
            other = (dir_ / "folder-link" / "save.db").string();
            break;
        case Kind::HardLink:
            other = (dir_ / "hard.db").string();
            // A hard link has no target path to resolve: both names are equal, so comparing
            // cleaned-up paths would not show that they are the same file.
            fs::create_hard_link(real, other);
            break;
        }
        Log second;
        EXPECT_EQ(Store::open(other, second), nullptr);
        EXPECT_TRUE(hasErrorContaining(second, " is in use by another game")) << allLines(second);

        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log log;
            ::_exit(Store::open(other, log) == nullptr && hasErrorContaining(log, "in use") ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

        first->setInt("jin", 2);
        EXPECT_TRUE(first->commit());
        first.reset();
        // Once the first is gone the other name opens the same save, sound.
        Log later;
        // SQLite names its log after the path it is given, so the hard link would not find a log
        // left under the other name. Reading 2 shows that closing `first` put its last commit into
        // the file itself.
        auto again = Store::open(other, later);
        ASSERT_NE(again, nullptr) << allLines(later);
        EXPECT_FALSE(again->recovery().happened()) << allLines(later);
        EXPECT_EQ(again->getInt("jin", 0), 2);
    }
}

// A folder or a save the player may not read or write is said in those words
// (not SQLite's "unable to open database file"), and nothing is made.
TEST_F(StoreFileTest, AFolderOrSaveWithoutPermissionIsSaidPlainly) {
    // Creates the save and closes it, so that there is a file and a folder to take permissions
    // from.
    openClean();
    const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::owner_exec;
    // `folder` is applied to the save's folder and `file` to the save; `said` is the text the
    // error must contain, with the path in it. In the first two cases the save's own mode is
    // normal, and in the last two the folder's is.
    const struct {
        const char* name;
        fs::perms folder, file;
        std::string said;
    } cases[] = {
        {"folder read-only", kReadOnly, fs::perms::owner_read | fs::perms::owner_write,
         "no permission to write in the save folder " + dir_.string()},
        {"folder closed", fs::perms::none, fs::perms::owner_read | fs::perms::owner_write,
         "no permission to read the save folder " + dir_.string()},
        {"save closed", fs::perms::owner_all, fs::perms::none, "no permission to read the save file " + path_},
        {"save read-only", fs::perms::owner_all, fs::perms::owner_read, "no permission to write the save file " + path_},
    };
    // Root reads and writes whatever the modes say: the check runs as an
    // ordinary user, in a child that gives up root over files it owns.
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    // The ASSERTs return from the lambda, not from the test. The entries are changed before the
    // folder that holds them.
    auto chownAll = [&](uid_t id) {
        for (const auto& e : fs::recursive_directory_iterator(dir_)) ASSERT_EQ(::chown(e.path().c_str(), id, id), 0);
        ASSERT_EQ(::chown(dir_.c_str(), id, id), 0);
    };
    if (root) chownAll(kNobody);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file comes first, because a closed folder would keep an ordinary user from reaching
        // it. The modes are put back the other way round, the folder and then the file.
        fs::permissions(path_, c.file);
        fs::permissions(dir_, c.folder);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group is given up before the user: after `setuid` the process would no longer
            // have the right to change its group.
            if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
            Log log;
            const bool refused = Store::open(path_, log) == nullptr;
            ::_exit(!refused ? 1 : hasErrorContaining(log, c.said) ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        fs::permissions(dir_, fs::perms::owner_all);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the store opened; 2: it said something else; 3: no ordinary user";
        EXPECT_FALSE(fs::exists(path_ + ".new"));
    }
    if (root) chownAll(0);
}

// What an interrupted write or restore leaves beside the save is removed at
// the next start and never read.
TEST_F(StoreFileTest, LeftoversOfAnInterruptedWriteAreRemovedAtTheNextStart) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setInt("jin", 5);
        ASSERT_TRUE(s->commit());
    }
    // Sound stores under the temporary names, holding something else.
    for (const std::string& left : {path_ + ".new", path_ + ".restore", path_ + ".bak.tmp"}) {
        // The copies are valid databases, so a leftover cannot be turned down just for being
        // unreadable. The extra table makes them differ from the real save.
        fs::copy_file(path_, left);
        rawExec(left, "PRAGMA journal_mode = WAL; CREATE TABLE stray(x)");
        // Written after `rawExec` has closed the copy, since SQLite looks for a journal beside a
        // database when it uses one and might act on this text.
        writeFile(left + "-journal", "half a journal");
    }
    writeFile(path_ + ".new-wal", "a journal alone");
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("jin", 0), 5);
    for (const std::string& left : {path_ + ".new", path_ + ".restore", path_ + ".bak.tmp"}) {
        EXPECT_FALSE(fs::exists(left)) << left;
        EXPECT_FALSE(fs::exists(left + "-journal")) << left;
        EXPECT_FALSE(fs::exists(left + "-wal")) << left;
    }
    // Missing save: the backup comes back, not a leftover.
    s.reset();
    fs::remove(path_);
    // The leftover now differs from the backup in one value, 99 against 5. Reading 5 shows that
    // the restore started from the backup and did not take up the old temporary file.
    fs::copy_file(path_ + ".bak", path_ + ".restore");
    rawExec(path_ + ".restore", "UPDATE kv SET value = 99 WHERE key = 'jin'");
    s = open();
    ASSERT_NE(s, nullptr) << allLines(log_);
    EXPECT_EQ(s->recovery().cause, Cause::Missing);
    EXPECT_EQ(s->getInt("jin", 0), 5);
}

// ---------------------------------------------------------------------------
// The checksum: a value changed on disk is damage.

// Flips one bit of the 16-bit value 12345 stored under "jin" in the closed file.
void flipJin(const std::string& path) {
    std::string bytes = readFile(path);
    // SQLite stores whole numbers big-endian in as few bytes as fit, so 12345 is 0x30 0x39. Here
    // these bytes directly follow the key's text, because the type 0 between them takes no bytes
    // in the record's body.
    const std::string row = std::string("jin") + "\x30\x39";
    size_t at = bytes.find(row);
    ASSERT_NE(at, std::string::npos);
    // The bytes must occur just once, otherwise the change might hit a stale copy and leave the
    // live value as it was.
    ASSERT_EQ(bytes.find(row, at + 1), std::string::npos);
    // Turns 0x30 into 0x70, and 0x7039 is 28729. The number still takes two bytes, so the record
    // stays well formed and SQLite reads it without an error; the checksum is what has to notice.
    bytes[at + 3] = static_cast<char>(bytes[at + 3] ^ 0x40);  // 12345 -> 28729
    writeFile(path, bytes);
}

TEST_F(StoreFileTest, AFlippedValueByteIsDamageAndTheBackupComesBack) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        s->setInt("jin", 12345);
        ASSERT_TRUE(s->commit());
    }
    {
        auto s = openClean();  // backs up 12345
        ASSERT_NE(s, nullptr);
    }
    ASSERT_FALSE(fs::exists(path_ + "-wal"));
    flipJin(path_);
    const std::string damaged = readFile(path_);

    auto s = open();
    ASSERT_NE(s, nullptr) << allLines(log_);
    EXPECT_EQ(s->recovery().cause, Cause::Damaged);
    EXPECT_TRUE(s->recovery().restored);
    // The reason must mention the checksum, which shows that this check found the change and not
    // some other one.
    EXPECT_NE(s->recovery().reason.find("checksum"), std::string::npos) << s->recovery().reason;
    EXPECT_EQ(readFile(path_ + ".corrupt-1"), damaged);
    EXPECT_EQ(s->getInt("jin", 0), 12345);
}

TEST_F(StoreFileTest, AnOlderFileWithoutChecksumOpensAndGetsOne) {
    // Builds by hand a file in the store's layout but with no checksum, holding one int (type 0)
    // under "jin".
    rawExec(path_,
            "CREATE TABLE kv(key TEXT NOT NULL, type INTEGER NOT NULL, value INTEGER NOT NULL, "
            "PRIMARY KEY(key, type)) WITHOUT ROWID; PRAGMA application_id = 1229212741; PRAGMA user_version = 1;"
            "INSERT INTO kv VALUES('jin', 0, 12345);");
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getInt("jin", 0), 12345);
        // Adding the checksum is the store's own work at opening and must not appear as a pending
        // change of the game's values.
        EXPECT_FALSE(s->dirty());
    }
    // From now on its values are checked.
    flipJin(path_);
    auto s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->recovery().cause, Cause::Damaged);
    EXPECT_EQ(s->getInt("jin", 0), 12345) << "from the backup taken at the clean open";
}

TEST_F(StoreFileTest, NonFiniteFloatsReadAsTheDefaultWithAWarning) {
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    // `read` is what `getFiniteFloat` must give with a default of 0.5. FLT_MAX and -0 are finite,
    // so they come back unchanged.
    const struct {
        const char* key;
        float value;
        float read;
    } cases[] = {
        {"nan", std::numeric_limits<float>::quiet_NaN(), 0.5f},
        {"inf", std::numeric_limits<float>::infinity(), 0.5f},
        {"-inf", -std::numeric_limits<float>::infinity(), 0.5f},
        {"big", FLT_MAX, FLT_MAX},
        {"small", -0.0f, -0.0f},
    };
    for (const auto& c : cases) {
        s->setFloat(c.key, c.value);
        // Cleared before each read, so the last line, if there is one, comes from this read and
        // not from an earlier key.
        log_.clear();
        EXPECT_EQ(std::bit_cast<uint32_t>(s->getFiniteFloat(c.key, 0.5f)), std::bit_cast<uint32_t>(c.read)) << c.key;
        const bool warned = !log_.lines().empty() && log_.lines().back().level == Log::Level::Warning &&
                            log_.lines().back().text.find(c.key) != std::string::npos;
        // A warning is expected exactly when the value was replaced: infinity reads as 0.5, so
        // yes; FLT_MAX reads as itself, so no. A NaN compares unequal to everything and so counts
        // as replaced too.
        EXPECT_EQ(warned, c.read != c.value || std::isnan(c.value)) << c.key << ": " << allLines(log_);
    }
    EXPECT_EQ(s->getFiniteFloat("missing", 2.f), 2.f);
}

// ---------------------------------------------------------------------------
// The engine's commits: retried and said when they fail, a backup while playing.

// Holds the write lock of a save, as another program may.
struct WriteLock {
    explicit WriteLock(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() { release(); }
    void release() {
        if (!db) return;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Marks the lock as released, so the destructor does nothing after an explicit `release()`
        // instead of closing the connection twice.
        db = nullptr;
    }
    sqlite3* db = nullptr;
};

int errorCount(const Log& log) {
    int n = 0;
    for (auto& l : log.lines()) n += l.error;
    return n;
}

TEST_F(StoreFileTest, EngineRetriesAFailedCommitEachFrameAndSaysItOnce) {
    {
        eng::Engine e;
        // The engine takes over the store, and `runFrame` commits what is pending, so the test
        // makes no `commit` call of its own. The enclosing block destroys the engine, and the
        // store with it, before the file is opened again.
        eng::setStore(e, openClean());
        eng::storeOf(e).setInt("jin", 1);
        e.runFrame(1 / 60.f);
        ASSERT_EQ(eng::storeOf(e).commitError(), "");

        WriteLock other(path_);
        log_.clear();
        eng::storeOf(e).setInt("jin", 2);
        // 120 frames are two seconds of play, with the commit failing throughout. The error must
        // appear once in the log, while `commitError()` keeps showing that saving does not work.
        for (int i = 0; i < 120; ++i) e.runFrame(1 / 60.f);
        EXPECT_NE(eng::storeOf(e).commitError(), "");
        EXPECT_EQ(errorCount(log_), 1) << "said once, not every frame";
        EXPECT_TRUE(log_.contains("database is locked")) << "with the store's reason";

        other.release();
        e.runFrame(1 / 60.f);  // nothing new written: the retry alone saves it
        EXPECT_EQ(eng::storeOf(e).commitError(), "");
        EXPECT_FALSE(eng::storeOf(e).dirty());
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("jin", 0), 2);
}

// A save on a small file system of its own (tmpfs, mounted by the test:
// root only), beside a file that takes its space.
class StoreFullDiskTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is; hence
        // `mounted_`, set only after the mount has worked.
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        small_ = dir_ / "small";
        fs::create_directory(small_);
        if (::mount("tmpfs", small_.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
        mounted_ = true;
        // Moves the save onto the small file system, so the inherited `open()` and `openClean()`
        // work there unchanged.
        path_ = (small_ / "save.db").string();
    }
    void TearDown() override {
        // Has to come before the base removes the folder, as a mount point cannot be deleted.
        // MNT_DETACH takes the mount away even while a file on it is still open.
        if (mounted_) ::umount2(small_.c_str(), MNT_DETACH);
        TempDirTest::TearDown();
    }
    // Grows the filler until at most `leave` bytes are free.
    void fill(size_t leave) {
        std::ofstream f(small_ / "filler", std::ios::binary | std::ios::app);
        const std::string block(4096, 'x');
        // Each block is flushed, so that the next look at the free space counts it. The loop also
        // ends when a write fails, which is how it stops if the space runs out before `leave` is
        // reached.
        while (freeBytes() > leave && f.write(block.data(), block.size()).flush()) {}
    }
    // Gives back `bytes` of the filler.
    void release(size_t bytes) {
        const fs::path filler = small_ / "filler";
        const auto size = fs::file_size(filler);
        // A filler smaller than `bytes` is cut to zero length; without the test the unsigned
        // subtraction would wrap to a huge size.
        fs::resize_file(filler, size > bytes ? size - bytes : 0);
    }
    size_t freeBytes() const {
        struct statvfs st;
        // Gives 0 if the file system cannot be queried, which makes `fill` stop instead of writing
        // on without a limit.
        return ::statvfs(small_.c_str(), &st) == 0 ? size_t(st.f_bavail) * st.f_bsize : 0;
    }
    // Frames of play: a few values change and are committed each time.
    int playFrames(Store& s, int frames, int from) {
        int failed = 0;
        for (int i = from; i < from + frames; ++i) {
            for (int k = 0; k < 20; ++k) s.setInt("v" + std::to_string(k), i * 20 + k);
            failed += !s.commit();
        }
        return failed;
    }

    fs::path small_;
    bool mounted_ = false;
};

// The write-ahead log must not take the last of the disk for good: with a
// little room left saving goes on; with none it stops and says the disk is
// full, and starts again as soon as some room comes back, with nothing
// committed before lost.
TEST_F(StoreFullDiskTest, SavingRecoversAsSoonAsSpaceReturns) {
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 100; ++k) s->setInt("k" + std::to_string(k), k);
    ASSERT_TRUE(s->commit());

    fill(180 << 10);
    // 3000 commits at one page of 4096 bytes or more each come to over 12 MB of log, far beyond
    // the 180 KB free. They can all succeed only if the log is emptied and reused along the way.
    EXPECT_EQ(playFrames(*s, 3000, 0), 0) << "with " << freeBytes() << " bytes free: " << s->commitError();

    // No room at all, and a commit that needs some.
    fill(0);
    // These are new keys and not changed ones, so the database itself has to grow and reusing
    // existing pages is not enough.
    for (int k = 0; k < 3000; ++k) s->setInt("many" + std::to_string(k), k);
    log_.clear();
    EXPECT_FALSE(s->commit());
    EXPECT_EQ(s->commitError(), "the disk is full");
    EXPECT_TRUE(hasErrorContaining(log_, "cannot save to " + path_ + " (the disk is full)")) << allLines(log_);
    // The 3000 keys are still pending and belong to each of these commits, so trouble must go on
    // for as long as there is no room.
    EXPECT_GT(playFrames(*s, 10, 3000), 0);

    // Some room back: the retry saves it all, and saving goes on.
    release(300 << 10);
    // Nothing is set again before this call: it saves the many keys and the frames played while
    // the disk was full.
    EXPECT_TRUE(s->commit()) << s->commitError();
    EXPECT_EQ(s->commitError(), "");
    EXPECT_EQ(playFrames(*s, 2000, 3010), 0) << "with " << freeBytes() << " bytes free: " << s->commitError();
    s.reset();

    auto again = openClean();
    ASSERT_NE(again, nullptr);
    for (int k = 0; k < 100; ++k) EXPECT_EQ(again->getInt("k" + std::to_string(k), -1), k);
    // Samples every 299th key, from 0 to 2990, which is 11 of the 3000.
    for (int k = 0; k < 3000; k += 299) EXPECT_EQ(again->getInt("many" + std::to_string(k), -1), k);
    // The last call played 2000 frames from 3010, so the last one was 5009 and v0 must hold 5009 *
    // 20 = 100180.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(again->getInt("v" + std::to_string(k), -1), 5009 * 20 + k);
}

TEST_F(StoreFileTest, ADamagedSaveLosesAtMostTheTimeSinceTheLastBackupWhilePlaying) {
    {
        eng::Engine e;
        eng::setStore(e, openClean());
        eng::storeOf(e).setInt("jin", 11111);
        e.runFrame(1 / 60.f);
        // Closes the running store first. The argument of the next call is evaluated while the
        // engine still holds its old store, so without this line the open would be refused because
        // the file is in use.
        eng::setStore(e, nullptr);
        eng::setStore(e, openClean());  // a clean start: the backup holds 11111
        ASSERT_GT(eng::StorePart::of(e).backupInterval, 60);
        // Turns the interval into frames of 1/60 second; 120 seconds would give 7201. The extra
        // frame makes up for rounding, as the summed steps may end just short of the interval.
        const int framesPerInterval = static_cast<int>(eng::StorePart::of(e).backupInterval * 60) + 1;
        eng::storeOf(e).setInt("jin", 12345);
        // The first of these frames commits 12345, and before the loop ends a backup falls due and
        // picks it up.
        for (int i = 0; i < framesPerInterval; ++i) e.runFrame(1 / 60.f);
        eng::storeOf(e).setInt("jin", 12400);  // after the last backup: lost
        e.runFrame(1 / 60.f);
    }
    EXPECT_FALSE(fs::exists(path_ + ".bak.tmp"));
    writeFile(path_, "scribbled over");
    auto s = open();
    ASSERT_NE(s, nullptr) << allLines(log_);
    EXPECT_EQ(s->recovery().cause, Cause::Damaged);
    EXPECT_TRUE(s->recovery().restored);
    // 11111 would mean that no backup was made during play. 12400 was committed to the save that
    // is now spoiled, after the last backup, so it cannot come back.
    EXPECT_EQ(s->getInt("jin", 0), 12345);
}

}  // namespace
