// The user's own folders for data, state and settings, by the XDG rule:
// $XDG_DATA_HOME, $XDG_STATE_HOME or $XDG_CONFIG_HOME when it is absolute
// (a relative one is ignored), else ~/.local/share, ~/.local/state or
// ~/.config. The home is $HOME, else the password entry.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace eng {

enum class UserFolder { Data, State, Config };

// Reads an environment variable: std::getenv in the game, a table in tests.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;
std::optional<std::string> processEnv(const char* name);

// `app`'s folder of that kind ("/home/p/.local/share/app"); empty when no
// home is known. The password entry is asked only when `env` is the process's.
std::string userFolder(UserFolder kind, const std::string& app, const EnvLookup& env = processEnv);

}  // namespace eng
