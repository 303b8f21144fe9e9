// Tests of save codes and the import that puts one into a store
// (platform/store/SaveCode).
#include "platform/store/SaveCode.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace eng {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// StoreEntry. Showing the raw bits lets a failed comparison tell 0 from -0 and one NaN from
// another, which a printed float could hide.
void PrintTo(const StoreEntry& e, std::ostream* os) {
    // "0x", eight hex digits and the closing NUL make exactly 11 bytes.
    char bits[11];
    std::snprintf(bits, sizeof bits, "0x%08x", static_cast<uint32_t>(e.bits));
    *os << (e.type == StoreEntry::Type::Int ? "int " : "float ") << '"' << e.key << "\" " << bits;
}
}  // namespace eng

namespace {

namespace fs = std::filesystem;
using eng::SaveCodeError;
using eng::SaveReplace;
using eng::Store;
using eng::StoreEntry;
using Type = StoreEntry::Type;

StoreEntry intEntry(std::string key, int32_t v) { return {std::move(key), Type::Int, v}; }
// The pattern goes from unsigned to signed integer without passing through a float, where a
// signalling NaN could be quietened. 0x80000000, for example, is held as the smallest int32_t.
StoreEntry floatBits(std::string key, uint32_t bits) { return {std::move(key), Type::Float, std::bit_cast<int32_t>(bits)}; }

// Every kind of value a save can hold, in the store's order (ints, then
// floats, each by key): int extremes, the float bit patterns that compare
// oddly (NaN payloads, -0, infinities, subnormals), a key under both types,
// and keys with bytes a text format could trip on.
std::vector<StoreEntry> everyKind() {
    // The tests compare this list with decoded and stored entries without sorting, so a new entry
    // must go in at its sorted place. The key with a NUL inside gives its length, 7, because the
    // constructor would otherwise stop at "nul".
    return {
        intEntry("", 7),
        intEntry("both", -1),
        intEntry("max", std::numeric_limits<int32_t>::max()),
        intEntry("min", std::numeric_limits<int32_t>::min()),
        intEntry(std::string("nul\0key", 7), 1),
        intEntry("zero", 0),
        intEntry("金币.\n\t =", 42),
        floatBits("both", 0x3f800000u),           // 1
        floatBits("inf", 0x7f800000u),
        floatBits("nan", 0x7fc00000u),
        floatBits("nan-payload", 0x7f800001u),    // a signalling NaN with a payload
        floatBits("neg-inf", 0xff800000u),
        floatBits("neg-nan", 0xffffffffu),
        floatBits("neg-zero", 0x80000000u),
        floatBits("subnormal", 0x00000001u),
    };
}

// The checksum of codes, written out bit by bit, to build sound codes the
// encoder would not make (a later version).
uint32_t crc32(std::string_view s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        // 0u - (c & 1) is all ones when the low bit is set and zero when it is not, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// The checksum covers the marker, the version and the body, everything before the last dot. Codes
// built here pass the checksum test, so a refusal has to come from what the text says. The digits
// are lowercase and zero-padded to eight.
std::string signedCode(const std::string& beforeChecksum) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc32(beforeChecksum));
    return beforeChecksum + "." + hex;
}

// For tests that look at the verdict alone; the decoded entries are dropped.
SaveCodeError decode(const std::string& code) {
    std::vector<StoreEntry> out;
    return eng::decodeSaveCode(code, out);
}

TEST(SaveCodeTest, EveryKindOfValueRoundTripsBitForBit) {
    const std::vector<StoreEntry> in = everyKind();
    const std::string code = eng::encodeSaveCode(in);
    EXPECT_EQ(code.find_first_of(" \t\r\n"), std::string::npos) << "one line, pastable anywhere";
    std::vector<StoreEntry> out;
    std::string detail;
    ASSERT_EQ(eng::decodeSaveCode(code, out, &detail), SaveCodeError::None) << detail;
    // The values are held as integer bits, so a NaN entry can equal its copy, which a float
    // comparison would deny.
    EXPECT_EQ(out, in);

    // An empty save is a code too.
    ASSERT_EQ(eng::decodeSaveCode(eng::encodeSaveCode({}), out), SaveCodeError::None);
    // out still held the fifteen entries of the first decode, so this also shows that a successful
    // decode replaces the list and does not append to it.
    EXPECT_TRUE(out.empty());
}

TEST(SaveCodeTest, WhitespaceAnywhereIsIgnored) {
    const std::string code = eng::encodeSaveCode(everyKind());
    std::string wrapped = "  \n";
    // The last piece may be shorter than ten characters, since substr stops at the end of the
    // string.
    for (size_t i = 0; i < code.size(); i += 10) wrapped += code.substr(i, 10) + "\r\n\t";
    std::vector<StoreEntry> out;
    ASSERT_EQ(eng::decodeSaveCode(wrapped, out), SaveCodeError::None);
    EXPECT_EQ(out, everyKind());
}

// As a text editor saves it: a UTF-8 byte-order mark first, a line end last.
TEST(SaveCodeTest, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string code = eng::encodeSaveCode(everyKind());
    std::vector<StoreEntry> out;
    ASSERT_EQ(eng::decodeSaveCode("\xEF\xBB\xBF" + code + "\r\n", out), SaveCodeError::None);
    EXPECT_EQ(out, everyKind());
    // Only at the start: anywhere else it is a changed character.
    EXPECT_EQ(eng::decodeSaveCode(code.substr(0, 12) + "\xEF\xBB\xBF" + code.substr(12), out),
              SaveCodeError::Damaged);
}

TEST(SaveCodeTest, AnyChangedCharacterIsRefused) {
    const std::string code = eng::encodeSaveCode(everyKind());
    const size_t mark = std::string("IDLESAVE").size();
    for (size_t i = 0; i < code.size(); ++i) {
        for (char to : {'A', 'z', '0', '-', '.', '~'}) {
            // Putting in the character that is already there would leave the code sound.
            if (code[i] == to) continue;
            std::string bad = code;
            bad[i] = to;
            // One entry is put in beforehand so that a decoder which clears or fills the list
            // before it has checked the code is caught by the size test below.
            std::vector<StoreEntry> out{intEntry("untouched", 1)};
            SaveCodeError e = eng::decodeSaveCode(bad, out);
            EXPECT_EQ(e, i < mark ? SaveCodeError::Foreign : SaveCodeError::Damaged) << "position " << i << " to " << to;
            EXPECT_EQ(out.size(), 1u) << "nothing is filled from a refused code";
        }
    }
}

// Every proper prefix is tried. Up to seven characters the eight-letter marker is incomplete and
// the text counts as foreign; from eight on it is recognised as a save code, but a damaged one.
// The empty string has its own error, so the loop starts at 1.
TEST(SaveCodeTest, ACodeCutShortIsRefused) {
    const std::string code = eng::encodeSaveCode(everyKind());
    EXPECT_EQ(decode(""), SaveCodeError::Empty);
    for (size_t n = 1; n < code.size(); ++n)
        EXPECT_EQ(decode(code.substr(0, n)), n < 8 ? SaveCodeError::Foreign : SaveCodeError::Damaged) << n;
}

// The version must be judged before the body is parsed, since a later layout may be unreadable
// here and still has to give Newer. The version of twenty nines exceeds 64 bits and must count as
// later too, not wrap round to a small number. Zero or no version is damage, and a lowercase
// marker is foreign even with a right checksum.
TEST(SaveCodeTest, ForeignAndLaterCodesAreToldApart) {
    const std::string sound = eng::encodeSaveCode({intEntry("jin", 5)});
    // Takes the text between the first and the last dot: in "A.B.C" the dots are at 1 and 3, so
    // one character is taken from position 2, "B".
    const std::string body = sound.substr(sound.find('.') + 1, sound.rfind('.') - sound.find('.') - 1);
    struct Case {
        std::string code;
        SaveCodeError want;
    } cases[] = {
        {"   \n", SaveCodeError::Empty},
        {"hello", SaveCodeError::Foreign},
        {"{\"jin\": 5}", SaveCodeError::Foreign},
        {"OTHERSAVE1." + body + ".00000000", SaveCodeError::Foreign},
        {signedCode("idlesave1." + body), SaveCodeError::Foreign},
        {signedCode("IDLESAVE2." + body), SaveCodeError::Newer},
        {signedCode("IDLESAVE2.{a:layout-this-build-never-saw}"), SaveCodeError::Newer},
        {signedCode("IDLESAVE99999999999999999999." + body), SaveCodeError::Newer},
        {signedCode("IDLESAVE0." + body), SaveCodeError::Damaged},
        {signedCode("IDLESAVE." + body), SaveCodeError::Damaged},
        {signedCode("IDLESAVE1." + body + "A"), SaveCodeError::Damaged},   // checksum right, body not
        {signedCode("IDLESAVE1.AAAAAAAA"), SaveCodeError::Damaged},         // six zero bytes: count 0, then left over
        {"IDLESAVE1." + body, SaveCodeError::Damaged},                     // no checksum
        {sound, SaveCodeError::None},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.code), c.want) << c.code;
}

// ---------------------------------------------------------------- import into a store

class SaveImportTest : public ::testing::Test {
protected:
    // The process id and test name keep tests that run at the same time out of each other's
    // directory. The three entries are committed, so before_ describes both the open store and the
    // file on disk.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("savecodetest-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "save.db").string();
        store_ = Store::open(path_, log_);
        ASSERT_NE(store_, nullptr);
        store_->setInt("jin", 100);
        store_->setInt("old", 1);
        store_->setFloat("shanghai", 2.5f);
        ASSERT_TRUE(store_->commit());
        before_ = store_->entries();
    }
    void TearDown() override {
        // The store is closed before its directory is deleted.
        store_.reset();
        fs::remove_all(dir_);
    }
    // Reads the content back from disk, so a change that lives in memory alone does not show. The
    // explicit reset closes the old store first; plain assignment would open the second while the
    // first still existed. References taken to the old store are invalid after this call.
    std::vector<StoreEntry> reopened() {
        store_.reset();
        store_ = Store::open(path_, log_);
        return store_ ? store_->entries() : std::vector<StoreEntry>{};
    }

    fs::path dir_;
    std::string path_;
    // Declared ahead of store_, so it is destroyed after the store that was opened with it.
    eng::Log log_;
    std::unique_ptr<Store> store_;
    std::vector<StoreEntry> before_;
};

TEST_F(SaveImportTest, ASoundCodeReplacesExactlyItsKeysAndKeepsThePrevious) {
    store_->setInt("uncommitted", 9);  // dropped with the old content
    const SaveReplace r = eng::importSaveCode(*store_, eng::encodeSaveCode(everyKind()));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.keys, everyKind().size());
    EXPECT_FALSE(store_->dirty()) << "written at once, in its own transaction";
    EXPECT_EQ(store_->entries(), everyKind());
    EXPECT_EQ(reopened(), everyKind());

    // The previous content, uncommitted write included, is a code beside the save.
    EXPECT_EQ(r.backup, path_ + ".previous.txt");
    std::string text, err;
    ASSERT_TRUE(eng::readTextFile(r.backup, text, err)) << err;
    std::vector<StoreEntry> kept;
    ASSERT_EQ(eng::decodeSaveCode(text, kept), SaveCodeError::None);
    std::vector<StoreEntry> want = before_;
    // before_ holds the ints "jin" and "old", then the float "shanghai". The new int sorts after
    // "old" and ahead of the floats, hence index 2.
    want.insert(want.begin() + 2, intEntry("uncommitted", 9));
    EXPECT_EQ(kept, want);
}

TEST_F(SaveImportTest, ARefusedCodeChangesNothing) {
    std::string code = eng::encodeSaveCode(everyKind());
    // The choice between A and B guarantees a real change whatever stood there. The middle lies
    // well past the marker, so the error is Damaged and not Foreign.
    code[code.size() / 2] = code[code.size() / 2] == 'A' ? 'B' : 'A';
    const SaveReplace r = eng::importSaveCode(*store_, code);
    EXPECT_EQ(r.outcome, SaveReplace::Outcome::BadCode);
    EXPECT_EQ(r.codeError, SaveCodeError::Damaged);
    EXPECT_FALSE(fs::exists(path_ + ".previous.txt")) << "no backup for an import that never starts";
    EXPECT_EQ(store_->entries(), before_);
    EXPECT_EQ(reopened(), before_);
}

TEST_F(SaveImportTest, AnUnwritableSaveChangesNothing) {
    // Another connection holds the write lock: the import's transaction cannot start.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // leave the import free to succeed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const SaveReplace r = eng::importSaveCode(*store_, eng::encodeSaveCode(everyKind()));
    EXPECT_EQ(r.outcome, SaveReplace::Outcome::WriteFailed);
    EXPECT_NE(r.error.find(path_), std::string::npos) << r.error;
    // The open store must show the old content after the failure, with nothing left pending that a
    // later commit could write.
    EXPECT_EQ(store_->entries(), before_);
    EXPECT_FALSE(store_->dirty());
    const SaveReplace reset = eng::resetSave(*store_);
    EXPECT_EQ(reset.outcome, SaveReplace::Outcome::WriteFailed);
    EXPECT_EQ(store_->entries(), before_);
    // Releases the lock before the store is reopened for the last check.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(reopened(), before_);
}

TEST_F(SaveImportTest, NoImportWithoutTheBackup) {
    // A directory under that name cannot be opened as a file for writing, so the backup fails. The
    // import has to write the backup before it touches the store, or the old content would be lost
    // with no copy.
    fs::create_directories(path_ + ".previous.txt.tmp");  // the backup's temporary name is taken
    const SaveReplace r = eng::importSaveCode(*store_, eng::encodeSaveCode(everyKind()));
    EXPECT_EQ(r.outcome, SaveReplace::Outcome::BackupFailed);
    EXPECT_EQ(store_->entries(), before_);
    EXPECT_EQ(reopened(), before_);
}

// Reset keeps the old content in the same form as an import does, so the backup can be decoded,
// and imported, like any other code.
TEST_F(SaveImportTest, ResetEmptiesTheSaveAfterKeepingIt) {
    const SaveReplace r = eng::resetSave(*store_);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(store_->entries().empty());
    EXPECT_TRUE(reopened().empty());
    std::string text, err;
    ASSERT_TRUE(eng::readTextFile(r.backup, text, err)) << err;
    std::vector<StoreEntry> kept;
    ASSERT_EQ(eng::decodeSaveCode(text, kept), SaveCodeError::None);
    EXPECT_EQ(kept, before_);
}

TEST(SaveImportInMemoryTest, ImportsWithoutAFileBackup) {
    auto s = Store::inMemory();
    ASSERT_NE(s, nullptr);
    const SaveReplace r = eng::importSaveCode(*s, eng::encodeSaveCode(everyKind()));
    ASSERT_TRUE(r.ok()) << r.error;
    // A store in memory has no file to put a backup beside, so an empty backup path goes with
    // success here and does not mean BackupFailed.
    EXPECT_TRUE(r.backup.empty());
    EXPECT_EQ(s->entries(), everyKind());
}

}  // namespace
