/*
 * Picks a per-user base folder from the environment and appends the app name, without creating
 * anything on disk.
 */
#include "platform/core/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace eng {

std::optional<std::string> processEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

std::string userFolder(UserFolder kind, const std::string& app, const EnvLookup& env) {
    const char* var = "XDG_DATA_HOME";
    const char* fallback = "/.local/share";
    if (kind == UserFolder::State) var = "XDG_STATE_HOME", fallback = "/.local/state";
    if (kind == UserFolder::Config) var = "XDG_CONFIG_HOME", fallback = "/.config";
    // Unset, empty and relative values all fall through to the home folder.
    if (auto x = env(var); x && !x->empty() && (*x)[0] == '/') return *x + "/" + app;
    std::string home;
    if (auto h = env("HOME"); h && !h->empty()) {
        home = *h;
    } else if (env.target<std::optional<std::string> (*)(const char*)>() &&
               *env.target<std::optional<std::string> (*)(const char*)>() == &processEnv) {
        // Reached only when `env` holds processEnv itself, so a lookup table without HOME yields
        // an empty result instead of the real account's folder.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return home + fallback + "/" + app;
}

}  // namespace eng
