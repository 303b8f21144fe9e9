/*
 * Keeps the effects volume in a small text file. Loading reads a bounded amount of text and hands
 * it to the parser, which reports a bad line as a warning and not as a failure; saving makes the
 * folder and writes the text the formatter gives. An empty path stands for an unknown config
 * folder, so load and save both test for it before they touch the disk.
 */
#include "platform/audio/AudioSettings.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Files.h"
#include "platform/store/SaveCode.h"

namespace eng {

namespace {
constexpr size_t kMaxBytes = 4096;

// The result is a view into the caller's text. '\r' counts as blank so that files with CRLF line
// ends parse the same.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}
}  // namespace

std::optional<Volume> parseSoundSettings(std::string_view text, std::string& warning) {
    // A UTF-8 byte order mark would otherwise stick to the first line and keep its key from
    // matching.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::optional<Volume> found;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        Volume v;
        if (eq != std::string_view::npos && trim(line.substr(0, eq)) == "effects" &&
            volumeFromName(trim(line.substr(eq + 1)), v)) {
            // A later good line replaces an earlier one: `effects = low` and then `effects = high`
            // gives high.
            found = v;
            continue;
        }
        // Only the first bad line is reported, and parsing goes on, so a volume and a warning can
        // come back together.
        if (warning.empty()) warning = "line " + std::to_string(lineNo) + " is not `effects = off|low|medium|high`; it is left out";
    }
    return found;
}

std::string soundSettingsText(Volume v) {
    return std::string("# The game's sound: effects = off, low, medium or high.\neffects = ") + volumeName(v) + "\n";
}

std::string soundSettingsPath(const std::string& app, const EnvLookup& env) {
    const std::string folder = userFolder(UserFolder::Config, app, env);
    return folder.empty() ? std::string() : folder + "/" + kSoundSettingsFile;
}

std::optional<Volume> FileVolumeStore::load(std::string& warning) {
    if (path_.empty()) return std::nullopt;
    std::error_code ec;
    // The link itself is tested, not its target: a dangling link goes on to the read below, while
    // a plainly missing file gives no volume and no warning.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) return std::nullopt;
    std::string text, why;
    if (!readRegularFile(path_, kMaxBytes, text, why)) {
        warning = path_ + ": cannot read it (" + why + ")";
        return std::nullopt;
    }
    std::string w;
    std::optional<Volume> v = parseSoundSettings(text, w);
    if (!w.empty()) warning = path_ + ": " + w;
    return v;
}

bool FileVolumeStore::save(Volume v, std::string& why) {
    if (path_.empty()) {
        why = "no config folder is known";
        return false;
    }
    std::error_code ec;
    // Folders that already exist are not an error here.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    if (ec) {
        why = "cannot make " + std::filesystem::path(path_).parent_path().string() + ": " + ec.message();
        return false;
    }
    return writeTextFile(path_, soundSettingsText(v), why);
}

}  // namespace eng
