// The player's sound settings, in `sound.conf` in the game's config folder
// ($XDG_CONFIG_HOME/<app>/, else ~/.config/<app>/), beside the advertising
// settings and apart from the save, so a new game or an imported save keeps
// them. One line: `effects = off|low|medium|high`.
//
// Depends on: Audio, core (UserFolders, Files), store (writeTextFile).
// Offers: the file's reading and writing and a VolumeStore on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/Audio.h"
#include "platform/core/UserFolders.h"

namespace eng {

inline constexpr const char* kSoundSettingsFile = "sound.conf";

// The volume a file's text gives; none (with why in `warning`) when it gives none.
std::optional<Volume> parseSoundSettings(std::string_view text, std::string& warning);
std::string soundSettingsText(Volume v);
// The file of `app`'s sound settings; empty when no home is known.
std::string soundSettingsPath(const std::string& app, const EnvLookup& env = processEnv);

class FileVolumeStore final : public VolumeStore {
public:
    explicit FileVolumeStore(std::string path) : path_(std::move(path)) {}
    std::optional<Volume> load(std::string& warning) override;
    bool save(Volume v, std::string& why) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace eng
