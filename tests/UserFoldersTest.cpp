// Where the save, the log and the settings live: the XDG rule for each kind.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/UserFolders.h"

namespace {

using eng::UserFolder;

TEST(UserFoldersTest, EachKindFollowsItsVariableElseTheHome) {
    struct Case {
        UserFolder kind;
        std::map<std::string, std::string> env;
        const char* expected;
    };
    const Case cases[] = {
        {UserFolder::Data, {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}}, "/x/data/game"},
        {UserFolder::Data, {{"HOME", "/home/p"}}, "/home/p/.local/share/game"},
        {UserFolder::State, {{"XDG_STATE_HOME", "/x/state"}}, "/x/state/game"},
        {UserFolder::State, {{"HOME", "/home/p"}}, "/home/p/.local/state/game"},
        {UserFolder::Config, {{"XDG_CONFIG_HOME", "/x/conf"}}, "/x/conf/game"},
        {UserFolder::Config, {{"HOME", "/home/p"}}, "/home/p/.config/game"},
        // A relative or empty variable is ignored, as the rule says.
        {UserFolder::Config, {{"XDG_CONFIG_HOME", "conf"}, {"HOME", "/home/p"}}, "/home/p/.config/game"},
        {UserFolder::Data, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.local/share/game"},
        // One kind's variable says nothing of another's.
        {UserFolder::State, {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}}, "/home/p/.local/state/game"},
        // No home known: no folder, rather than a guess.
        {UserFolder::Data, {}, ""},
    };
    for (const Case& c : cases) {
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(eng::userFolder(c.kind, "game", env), c.expected) << c.expected;
    }
}

}  // namespace
