/*
 * Turns a settings file and environment variables into one checked set of advertising settings.
 * Both sources fill the same RawSettings; loadSettings parses the file first, lays the environment
 * over it and only then runs validate on the merged result. Parsing judges names and the shape of
 * lines, validate the form of values, so a malformed value in the file does not matter once the
 * environment replaces it. The field tables here are matched to kSettingNames by index and must
 * keep its order.
 */
#include "platform/ads/AdSettings.h"

#include <sys/stat.h>

#include <vector>

#include "platform/core/Files.h"
#include "platform/core/UserFolders.h"

namespace ads {

namespace {

bool allOf(std::string_view s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAlnum(char c) { return isDigit(c) || isLower(c) || (c >= 'A' && c <= 'Z'); }
bool isLowerAlnum(char c) { return isDigit(c) || isLower(c); }

constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxChannel = 32;
constexpr size_t kKeyLength = 64;
constexpr size_t kClientIdLength = 18;
// Five short lines and comments; a larger file is not a settings file.
constexpr size_t kMaxSettingsBytes = 64u << 10;

std::string checkMediaId(std::string_view s) {
    // The length test comes first, so s[0] exists by the time it is read. A leading zero is
    // refused because the number would lose it: 0123456 would become 123456, which has six digits
    // and fails the typed validate.
    if (s.size() != 7 || !allOf(s, isDigit) || s[0] == '0') return "media_id must be a 7-digit number";
    return {};
}
std::string checkName(std::string_view s) {
    if (s.empty() || s.size() > kMaxNameBytes) return "media_name must be 1 to 64 bytes of text";
    // Unsigned, so the bytes of UTF-8 letters (0x80 and up) do not turn negative and count as
    // control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return "media_name must not hold control characters";
    return {};
}
std::string checkKey(std::string_view s) {
    if (s.size() != kKeyLength || !allOf(s, isAlnum)) return "media_key must be 64 letters and digits";
    return {};
}
std::string checkChannel(std::string_view s) {
    if (s.empty() || s.size() > kMaxChannel || !allOf(s, isLowerAlnum))
        return "channel must be 1 to 32 lowercase letters and digits";
    return {};
}
std::string checkClientId(std::string_view s) {
    if (s.size() != kClientIdLength || !allOf(s, isLowerAlnum))
        return "client_id must be 18 lowercase letters and digits";
    return {};
}

std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// A name that may be repeated in a message: short, lowercase, no value's form.
bool plainName(std::string_view s) {
    // Below the 18 characters of a client id and the 64 of a key, so neither can pass as a name.
    constexpr size_t kMaxNameShown = 16;
    if (s.empty() || s.size() > kMaxNameShown || !(isLower(s[0]) || s[0] == '_')) return false;
    for (char c : s)
        if (!isLowerAlnum(c) && c != '_') return false;
    return true;
}

std::optional<std::string>* field(RawSettings& raw, std::string_view name) {
    std::optional<std::string>* fields[5] = {&raw.mediaId, &raw.mediaName, &raw.mediaKey, &raw.channel,
                                             &raw.clientId};
    for (int i = 0; i < 5; ++i)
        if (name == kSettingNames[i]) return fields[i];
    return nullptr;
}

}  // namespace

// `out` is written only after all five checks pass, so a refusal leaves it as it was; `error` is
// untouched on success.
bool validate(const RawSettings& raw, MediaSettings& out, std::string& error) {
    const std::optional<std::string>* fields[5] = {&raw.mediaId, &raw.mediaName, &raw.mediaKey, &raw.channel,
                                                   &raw.clientId};
    std::string (*checks[5])(std::string_view) = {checkMediaId, checkName, checkKey, checkChannel, checkClientId};
    for (int i = 0; i < 5; ++i) {
        // An unset field is missing; one set to empty text goes on to its check and fails with the
        // message about its form.
        if (!*fields[i]) {
            error = std::string(kSettingNames[i]) + " is missing";
            return false;
        }
        if (std::string why = checks[i](**fields[i]); !why.empty()) {
            error = why;
            return false;
        }
    }
    out.mediaId = std::stoi(*raw.mediaId);  // 7 digits: always in range
    out.mediaName = *raw.mediaName;
    out.mediaKey = *raw.mediaKey;
    out.channel = *raw.channel;
    out.clientId = *raw.clientId;
    return true;
}

// Goes back through text so that both forms share one set of rules; an id of 0 becomes "0" and
// fails on its length.
bool validate(const MediaSettings& s, std::string& error) {
    RawSettings raw;
    raw.mediaId = std::to_string(s.mediaId);
    raw.mediaName = s.mediaName;
    raw.mediaKey = s.mediaKey;
    raw.channel = s.channel;
    raw.clientId = s.clientId;
    MediaSettings ignored;
    return validate(raw, ignored, error);
}

bool parseSettingsText(std::string_view text, RawSettings& raw, std::vector<std::string>& problems) {
    // An editor's UTF-8 byte-order mark is no part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const size_t before = problems.size();
    size_t lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so the number matches the one an
        // editor shows.
        ++lineNo;
        const std::string at = "line " + std::to_string(lineNo) + ": ";
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        // The first '=' splits the line, so a value may hold more of them. A '#' further along is
        // part of the value, as in "media_name = Game #2".
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            problems.push_back(at + "expected NAME = VALUE");
            continue;
        }
        std::string name = trim(std::string_view(t).substr(0, eq));
        std::optional<std::string>* f = field(raw, name);
        if (!f) {
            // Only a name that cannot be a value is repeated (a key pasted
            // on the wrong side of '=' must not reach a log).
            problems.push_back(at + (plainName(name) ? "unknown setting " + name : std::string("unknown setting")));
            continue;
        }
        // The first line keeps the field. An empty value counts as given, so "channel =" followed
        // by "channel = store" reports the second line.
        if (*f) {
            problems.push_back(at + name + " is given twice");
            continue;
        }
        *f = trim(std::string_view(t).substr(eq + 1));
    }
    return problems.size() == before;
}

std::string configFolder(const std::string& app,
                         const std::function<std::optional<std::string>(const char*)>& env) {
    return eng::userFolder(eng::UserFolder::Config, app, env);
}

SettingsLoad loadSettings(const std::string& app,
                          const std::function<std::optional<std::string>(const char*)>& env) {
    SettingsLoad r;
    RawSettings raw;
    // Whatever the file holds, it only gives fields: its bad lines (or the
    // whole file, unreadable) are warnings, and the environment still counts.
    if (std::string folder = configFolder(app, env); !folder.empty()) {
        const std::string path = folder + "/" + kSettingsFile;
        struct stat st;
        // lstat looks at the entry itself, so a dangling link still counts as present and goes on
        // to the read; when lstat fails, the file is passed over without a warning.
        if (::lstat(path.c_str(), &st) == 0) {
            r.source = path;
            std::string text, why;
            if (!eng::readRegularFile(path, kMaxSettingsBytes, text, why)) {
                r.warnings.push_back(path + ": cannot read it (" + why + "); it is left out");
            } else {
                std::vector<std::string> problems;
                parseSettingsText(text, raw, problems);
                for (const std::string& p : problems) r.warnings.push_back(path + ": " + p + "; the line is left out");
            }
        }
    }
    // The environment wins field by field.
    for (int i = 0; i < 5; ++i) {
        std::string var = kEnvPrefix;
        for (const char* c = kSettingNames[i]; *c; ++c) var += char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
        // The name comes from kSettingNames, so field() finds it. The value is taken untrimmed,
        // and an empty one still replaces the file's.
        if (auto v = env(var.c_str())) *field(raw, kSettingNames[i]) = *v;
    }
    // With nothing given at all `problem` stays empty; a single field given is enough to make the
    // other four required.
    if (raw.empty()) return r;
    MediaSettings s;
    std::string why;
    if (!validate(raw, s, why)) {
        r.problem = "advertising settings: " + why;
        return r;
    }
    r.settings = std::move(s);
    return r;
}

MediaSettings developmentSettings() {
    MediaSettings s;
    s.mediaId = 9000001;
    s.mediaName = "idleshooter (development)";
    s.mediaKey = "DEVELOPMENTKEY00000000000000000000000000000000000000000NOTSECRET";
    s.channel = "development";
    s.clientId = "development0000000";
    return s;
}

// The name and channel are not compared, so settings that differ only there still count as
// development ones.
bool isDevelopment(const MediaSettings& s) {
    const MediaSettings d = developmentSettings();
    return s.mediaId == d.mediaId && s.mediaKey == d.mediaKey && s.clientId == d.clientId;
}

}  // namespace ads
