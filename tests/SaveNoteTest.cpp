// What the player is told when the store had to mend the save: the words
// follow what happened to the file, not the store's own log lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/store/Store.h"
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

}  // namespace
