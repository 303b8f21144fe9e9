// The publisher's advertising settings: read from the settings file
// `advertising.conf` in the game's config folder ($XDG_CONFIG_HOME/<app>/,
// else ~/.config/<app>/) and from the environment, which wins field by
// field whatever the file holds (a bad line or an unreadable file is only a
// warning). Each field is checked by its form; a message names the bad field
// and never repeats a value (one of them is a secret key).
//
//   # advertising.conf
//   media_id   = 1234567
//   media_name = My Game
//   media_key  = <64 letters and digits>
//   channel    = store
//   client_id  = <18 lowercase letters and digits>
//
// Environment: IDLESHOOTER_AD_MEDIA_ID, _MEDIA_NAME, _MEDIA_KEY, _CHANNEL,
// _CLIENT_ID.
//
// Depends on: Ads.h. Offers: validation, the loader and the development
// settings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/Ads.h"

namespace ads {

// The five fields as text, as a file or the environment gives them.
struct RawSettings {
    std::optional<std::string> mediaId, mediaName, mediaKey, channel, clientId;
    bool empty() const { return !mediaId && !mediaName && !mediaKey && !channel && !clientId; }
};

// The settings field names of the file ("media_id", ...), in order.
inline constexpr const char* kSettingNames[5] = {"media_id", "media_name", "media_key", "channel", "client_id"};
inline constexpr const char* kSettingsFile = "advertising.conf";
inline constexpr const char* kEnvPrefix = "IDLESHOOTER_AD_";

// Checks every field by its form; the first bad or missing one is named in
// `error` ("media_key must be 64 letters and digits").
bool validate(const RawSettings& raw, MediaSettings& out, std::string& error);
// The same for settings already in their typed form.
bool validate(const MediaSettings& s, std::string& error);

// Reads `key = value` lines ('#' starts a comment line; a UTF-8 byte-order
// mark at the start is skipped) into `raw`. Every good line is taken; each
// other line (neither, an unknown or a repeated key) adds "line N: ..." to
// `problems` and is left out, and then the result is false. No value is ever
// repeated, and an unknown name only when it is a short lowercase identifier.
bool parseSettingsText(std::string_view text, RawSettings& raw, std::vector<std::string>& problems);

struct SettingsLoad {
    std::optional<MediaSettings> settings;  // none: absent or refused
    std::string problem;  // why they were refused; empty when absent or good
    std::vector<std::string> warnings;  // the file's lines left out, or the file if unreadable
    std::string source;   // the file read, if any
};

// The config folder of `app`: $XDG_CONFIG_HOME/app, else $HOME/.config/app;
// empty when neither is set.
std::string configFolder(const std::string& app,
                         const std::function<std::optional<std::string>(const char*)>& env);
// File, then environment over it. `env` reads a variable (std::getenv in
// the app, a table in tests).
SettingsLoad loadSettings(const std::string& app, const std::function<std::optional<std::string>(const char*)>& env);

// DEVELOPMENT SETTINGS: placeholders of the right form, accepted only by our
// simulated network; never a publisher's account. Scripted, headless and
// screenshot runs use them, so they never depend on a player's files.
MediaSettings developmentSettings();
bool isDevelopment(const MediaSettings& s);

}  // namespace ads
