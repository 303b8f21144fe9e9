// The settings panel in the whole game, on a session with a save file of its
// own: export to the file and the clipboard, imports that are refused with
// nothing changed, and an import that reloads the game on the imported save.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "JiaoBen/XinXi.h"
#include "platform/store/SaveCode.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Ui.h"
#include "tests/ToastsOnScreen.h"

namespace {

namespace fs = std::filesystem;
using eng::StoreEntry;

// Clipboard kept in a string. getText calls done before it returns and both calls report success,
// so an import press already has its result when press() returns and the tests can read the panel
// without running a frame.
class FakeClipboard final : public eng::Clipboard {
public:
    std::string text;
    bool setText(const std::string& t, std::string&) override {
        text = t;
        return true;
    }
    void getText(ReadDone done) override { done(true, text, ""); }
};

class SettingsTest : public ::testing::Test {
protected:
    // The folder's name holds the process id and the test's name, so tests running side by side
    // don't share a save. remove_all clears what an earlier process with the same id may have
    // left.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("settingstest-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        save_ = (dir_ / "save.db").string();
        codeFile_ = (dir_ / "save-code.txt").string();
        // Appending "" to the folder gives it a trailing slash, so /tmp/x reads "/tmp/x/", a line
        // break, then save-code.txt.
        shownCodeFile_ = (dir_ / "").string() + "\nsave-code.txt";
        backup_ = save_ + ".previous.txt";
    }
    // The session goes first, so that nothing still works on the save when its folder is deleted.
    void TearDown() override {
        session_.reset();
        fs::remove_all(dir_);
    }

    // A game on a save with a few keys, its settings open.
    void start(bool clipboard) {
        session_ = std::make_unique<app::Session>();
        app::SessionOptions so;
        so.savePath = save_;
        so.seed = 1;
        so.clock = app::kFixedClock;
        so.net = net::Outcome::Success;
        if (clipboard) so.clipboard = &clipboard_;
        ASSERT_TRUE(session_->open(so, err_)) << err_.str();
        // The keys are committed between open and loadGame, so the game loads with them already in
        // its save.
        eng::Store& s = store();
        s.setInt("jin", 900);
        s.setInt("direndengji", 3);
        s.setFloat("shanghai", 2.5f);
        ASSERT_TRUE(s.commit());
        ASSERT_TRUE(session_->loadGame(err_)) << err_.str();
        session_->run(1);
        press("shezhiBT");
        ASSERT_TRUE(shown("shezhimianban"));
    }

    eng::Store& store() { return eng::storeOf(session_->engine()); }
    eng::GameObject* find(const std::string& name) { return session_->engine().findIncludingHidden(name); }
    // A missing object and a hidden one both give false, so a false result alone doesn't prove
    // that the object exists.
    bool shown(const std::string& name) {
        eng::GameObject* o = find(name);
        return o && o->activeInHierarchy();
    }
    // A missing object or one without a label gives "(no label)", so a comparison fails with
    // readable text instead of following a null pointer.
    std::string text(const std::string& name) {
        eng::GameObject* o = find(name);
        eng::Label* l = o ? o->getComponent<eng::Label>() : nullptr;
        return l ? l->text : "(no label)";
    }
    // For presses that must succeed. A test that expects a refusal calls session_->press itself
    // and reads the reason.
    void press(const std::string& name) {
        std::string why;
        ASSERT_TRUE(session_->press(name, why)) << name << ": " << why;
    }
    std::vector<std::string> toasts() {
        return toastsOnScreen(session_->engine());
    }
    static std::string codeOf(std::vector<StoreEntry> entries) { return eng::encodeSaveCode(entries); }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    fs::path dir_;
    std::string save_, codeFile_, backup_;
    std::string shownCodeFile_;  // as the panel shows it: the folder, then the name on its own line
    FakeClipboard clipboard_;
    std::ostringstream err_;  // the session's log goes here: it outlives the session
    std::unique_ptr<app::Session> session_;
};

TEST_F(SettingsTest, ExportWritesTheSaveToTheFileAndTheClipboard) {
    start(true);
    EXPECT_FALSE(shown("jianqiebansuo")) << "the clipboard import is open with a clipboard";
    // Taken before the export, as the decoded code must give back these entries in the same order.
    const std::vector<StoreEntry> before = store().entries();
    press("daochu");
    EXPECT_EQ(text("shezhitishitext"), "存档已导出到\n" + shownCodeFile_ + "\n并已复制到剪贴板");
    std::string fromFile, err;
    ASSERT_TRUE(eng::readTextFile(codeFile_, fromFile, err)) << err;
    // The file ends with a line break that the clipboard text doesn't have.
    EXPECT_EQ(fromFile, clipboard_.text + "\n");
    std::vector<StoreEntry> decoded;
    ASSERT_EQ(eng::decodeSaveCode(clipboard_.text, decoded), eng::SaveCodeError::None);
    EXPECT_EQ(decoded, before);
    EXPECT_TRUE(shown("shezhimianban"));
}

TEST_F(SettingsTest, WithoutAClipboardItsImportIsLocked) {
    start(false);
    EXPECT_TRUE(shown("jianqiebansuo"));
    std::string why;
    // The press is refused with a reason that names the object locking the button. Export still
    // works below, but its message has no clipboard line.
    EXPECT_FALSE(session_->press("daorujianqieban", why));
    EXPECT_NE(why.find("jianqiebansuo"), std::string::npos) << why;
    press("daochu");
    EXPECT_EQ(text("shezhitishitext"), "存档已导出到\n" + shownCodeFile_);
}

TEST_F(SettingsTest, RefusedImportsChangeNothing) {
    std::string flipped = codeOf({{"jin", StoreEntry::Type::Int, 1}});
    // Flips the lowest bit of the middle character, as 'A' (0x41) would become '@' (0x40). The
    // length stays the same, so this case differs from the one cut short.
    flipped[flipped.size() / 2] ^= 1;
    const std::string sound = codeOf({{"jin", StoreEntry::Type::Int, 1}});
    struct Case {
        const char* what;
        std::optional<std::string> file;  // unset: no file at all
        std::string message;
    } cases[] = {
        {"no file", std::nullopt, "找不到存档代码文件\n" + shownCodeFile_},
        {"empty", std::string("\n"), "存档代码是空的，存档未改变"},
        {"foreign", std::string("jin=1\n"), "这不是本游戏的存档代码，存档未改变"},
        {"changed", flipped, "存档代码已损坏（不完整或被改动），存档未改变"},
        {"cut short", sound.substr(0, sound.size() - 3), "存档代码已损坏（不完整或被改动），存档未改变"},
    };
    start(true);
    const std::vector<StoreEntry> before = store().entries();
    for (const Case& c : cases) {
        // Removes the file of the case before, which would otherwise be read again by a case that
        // has none.
        fs::remove(codeFile_);
        if (c.file) write(codeFile_, *c.file);
        press("daoruwenjian");
        EXPECT_EQ(text("shezhitishitext"), c.message) << c.what;
        // With no file the clipboard is empty, which has a message of its own. That case therefore
        // skips the message check below but still checks that the store and the backup are
        // untouched.
        clipboard_.text = c.file.value_or("");
        press("daorujianqieban");
        if (c.file) EXPECT_EQ(text("shezhitishitext"), c.message) << c.what << " from the clipboard";
        EXPECT_EQ(store().entries(), before) << c.what;
        EXPECT_FALSE(fs::exists(backup_)) << c.what;
    }
    // A reload only happens at the end of a frame, so one wrongly asked for by a case above would
    // show only after these frames, as a closed panel.
    session_->run(2);
    EXPECT_TRUE(shown("shezhimianban")) << "the game was not reloaded";
}

TEST_F(SettingsTest, ASoundImportReloadsTheGameOnTheImportedSave) {
    start(true);
    const std::vector<StoreEntry> before = store().entries();
    // Vectors compare by position, so these entries stand in the order in which entries() must
    // return them.
    const std::vector<StoreEntry> imported = {{"direndengji", StoreEntry::Type::Int, 7},
                                              {"jin", StoreEntry::Type::Int, 4321}};
    // The blanks and the line break around the code must not make it count as damaged.
    clipboard_.text = "  " + codeOf(imported) + "\n";  // as pasted from a message
    press("daorujianqieban");
    // The reload comes at the end of the frame; nothing of the old game's
    // last frame writes over the imported save.
    session_->run(1);
    EXPECT_EQ(store().entries(), imported);
    // The second frame lets the new screen fill its labels from the imported values.
    session_->run(1);
    EXPECT_FALSE(shown("shezhimianban")) << "a new game screen";
    EXPECT_TRUE(shown("KaiShiBUT"));
    EXPECT_EQ(text("direndengjiText"), "7");
    EXPECT_EQ(text("jinbixianshitext"), "4321");
    EXPECT_EQ(toasts(), std::vector<std::string>{"存档已导入，原存档已备份"});
    EXPECT_EQ(store().getInt("jin", 0), 4321);

    // The backup is itself a save code, holding the save as it was before the import, so it can be
    // decoded like an export.
    std::string kept, err;
    ASSERT_TRUE(eng::readTextFile(backup_, kept, err)) << err;
    std::vector<StoreEntry> decoded;
    ASSERT_EQ(eng::decodeSaveCode(kept, decoded), eng::SaveCodeError::None);
    EXPECT_EQ(decoded, before);
}

// A sound code with values the game never gives: put right, and the player told which.
TEST_F(SettingsTest, AnImportPutsValuesOutOfTheGamesRangeRightAndSaysWhich) {
    start(true);
    const std::vector<StoreEntry> imported = {{"wuqi", StoreEntry::Type::Int, 0},
                                              {"jin", StoreEntry::Type::Int, 4321},
                                              {"zhuanshengcishu1", StoreEntry::Type::Int, -3}};
    clipboard_.text = codeOf(imported);
    press("daorujianqieban");
    session_->run(2);
    // The default of -1 tells a missing key from a corrected one: wuqi goes from 0 to 1 and
    // zhuanshengcishu1 from -3 to 0. jin is in range, so it keeps 4321 and the toast doesn't name
    // it.
    EXPECT_EQ(store().getInt("wuqi", -1), 1);
    EXPECT_EQ(store().getInt("zhuanshengcishu1", -1), 0);
    EXPECT_EQ(store().getInt("jin", -1), 4321);
    EXPECT_EQ(toasts(), std::vector<std::string>{"存档已导入，原存档已备份\n已修正超出范围的数值：wuqi, zhuanshengcishu1"});
}

TEST_F(SettingsTest, AnImportTheSaveCannotTakeChangesNothing) {
    start(true);
    const std::vector<StoreEntry> before = store().entries();
    // The code is sound, so only the failing write can stop this import.
    write(codeFile_, codeOf({{"jin", StoreEntry::Type::Int, 4321}}));
    // Another connection holds the save's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(save_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything. The session's
    // own connection can't write until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    press("daoruwenjian");
    EXPECT_EQ(text("shezhitishitext"), "无法写入存档，存档未改变");
    // Starting a new game has to write the save too, so it meets the same lock and must leave the
    // entries alone.
    press("xinyouxi");
    press("querenxinyouxi");
    EXPECT_EQ(text("shezhitishitext"), "无法写入存档，未开始新游戏");
    EXPECT_EQ(store().entries(), before);
    // The lock is released before the frames below run, so they show whether a refused import or
    // new game left a reload waiting.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    session_->run(2);
    EXPECT_TRUE(shown("shezhimianban")) << "the game was not reloaded";
    EXPECT_NE(store().getInt("jin", 0), 4321);
}

}  // namespace
