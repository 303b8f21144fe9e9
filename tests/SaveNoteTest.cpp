// What the player is told when the store had to mend the save: the words
// follow what happened to the file, not the store's own log lines.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"
#include "scene/GameScene.h"

namespace {

using Cause = eng::StoreRecovery::Cause;

TEST(SaveNoteTest, WordsFollowWhatTheStoreDid) {
    const struct {
        Cause cause;
        bool restored;
        const char* note;
    } cases[] = {
        {Cause::None, false, ""},
        {Cause::Damaged, true, "存档已损坏，已从备份恢复"},
        {Cause::Damaged, false, "存档已损坏，已重新开始"},
        {Cause::Missing, true, "存档丢失，已从备份恢复"},
        // Missing, and the backup beside it was damaged too.
        {Cause::Missing, false, "存档已损坏，已重新开始"},
    };
    for (const auto& c : cases) {
        eng::StoreRecovery r;
        r.cause = c.cause;
        r.restored = c.restored;
        r.movedAside = "/somewhere/save.db.corrupt-1";
        EXPECT_EQ(scene::saveRecoveryNote(r), c.note) << int(c.cause) << " restored " << c.restored;
    }
}

// While the save cannot be written the HUD says so, over everything, until a
// commit works again.
TEST(SaveNoteTest, AFailingSaveIsShownOverTheHudUntilItWorksAgain) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("savenote-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string path = (dir / "save.db").string();
    {
        eng::Engine e;
        eng::Log log;
        eng::setStore(e, eng::Store::open(path, log));
        ASSERT_TRUE(eng::hasStore(e));
        scene::registerGameScene(e);
        ASSERT_TRUE(e.loadSceneNow(scene::kGameScene));
        auto shown = [&] {
            eng::GameObject* w = e.find("CunDangJingGao_panel");
            return w && w->activeInHierarchy();
        };
        e.runFrame(1 / 60.f);
        e.runFrame(1 / 60.f);
        EXPECT_FALSE(shown());

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        eng::storeOf(e).setInt("jin", 4321);
        for (int i = 0; i < 3; ++i) e.runFrame(1 / 60.f);
        EXPECT_TRUE(shown());
        eng::GameObject* canvas = e.find("Canvas");
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->children().back()->name(), "CunDangJingGao") << "drawn last, over the HUD";
        for (int i = 0; i < 120; ++i) e.runFrame(1 / 60.f);
        EXPECT_TRUE(shown()) << "it lasts";

        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        e.runFrame(1 / 60.f);
        e.runFrame(1 / 60.f);
        EXPECT_FALSE(shown());
    }
    fs::remove_all(dir);
}

}  // namespace
