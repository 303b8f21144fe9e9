// Save codes. See SaveCode.h for the outline.
//
// Body (before base64url, no padding), little-endian:
//   u32 count, then count times: u8 type (0 int, 1 float), u32 key length,
//   the key's bytes, u32 bits
// in the store's order (ints then floats, each by key). A body with a
// duplicate (key, type), an unknown type or bytes left over is damaged.
#include "platform/store/SaveCode.h"

#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

namespace eng {
namespace {

// The version digits follow this mark directly, then a dot, the body, a dot and the checksum.
// decodeSaveCode compares it case-sensitively, so changing it turns every code already handed out
// into Foreign.
constexpr std::string_view kMagic = "IDLESAVE";
// A save is a few kilobytes as a code; a file far larger is not one.
constexpr size_t kMaxFileBytes = 4u << 20;

// The common reflected CRC-32, as zlib and PNG use it; the text "123456789" gives cbf43926. The
// table is built once, on the first call.
uint32_t crc32(std::string_view s) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// sextet must mirror this order. The dot is not in the alphabet, which lets it separate the parts
// of a code.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters; one byte left over becomes two and two become three. The
// single byte "M" (0x4D) gives sextets 19 and 16, so "TQ".
std::string base64url(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t casts matter where char is signed: a byte of 0x80 or more would otherwise
        // sign-extend and overwrite its neighbours' bits.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; --k) out += kAlphabet[(v >> (6 * k)) & 63];
    }
    if (size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (rest == 2 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (rest == 2) out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// False for a character outside the alphabet, a length no encoder makes, or
// stray bits in the last character (so each body has exactly one spelling).
bool unbase64url(std::string_view s, std::string& out) {
    // A lone last character carries 6 bits, too few for a byte.
    if (s.size() % 4 == 1) return false;
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        int v = sextet(c);
        if (v < 0) return false;
        // acc is never cleared: old bits fall off the top, and only the lowest `bits` of them
        // still count.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    // "TQ" leaves four zero bits and passes; "TR" would give the same byte but leaves 0001, so it
    // is refused.
    return (acc & ((1u << bits) - 1)) == 0;
}

// Shifts fix the byte order whatever the host's: 258 is written as 02 01 00 00.
void putU32(std::string& s, uint32_t v) {
    for (int k = 0; k < 4; ++k) s += char((v >> (8 * k)) & 0xFF);
}

// Walks a view, so the string behind it must outlive the reader. `at` never passes s.size(), so
// the subtraction in the checks cannot wrap, and a length read from the data is compared with what
// remains before anything is copied. A failed read does not move `at`.
struct Reader {
    std::string_view s;
    size_t at = 0;
    bool u8(uint8_t& v) {
        if (s.size() - at < 1) return false;
        v = uint8_t(s[at++]);
        return true;
    }
    bool u32(uint32_t& v) {
        if (s.size() - at < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t(uint8_t(s[at + size_t(k)])) << (8 * k);
        at += 4;
        return true;
    }
    bool bytes(size_t n, std::string& v) {
        if (s.size() - at < n) return false;
        v.assign(s.substr(at, n));
        at += n;
        return true;
    }
};

// Always eight lower-case digits. The decoder relies on both, since it finds the checksum by its
// length and compares it as text.
std::string hex8(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

SaveCodeError damaged(std::string* detail, const char* what) {
    if (detail) *detail = what;
    return SaveCodeError::Damaged;
}

std::string errnoText() { return std::strerror(errno); }

}  // namespace

const char* describe(SaveCodeError e) {
    switch (e) {
        case SaveCodeError::None: return "a sound save code";
        case SaveCodeError::Empty: return "the code is empty";
        case SaveCodeError::Foreign: return "this is not a save code of this game";
        case SaveCodeError::Newer: return "the code comes from a newer version of the game";
        case SaveCodeError::Damaged: return "the code is damaged (cut short or changed)";
    }
    return "";
}

// Entries are written in the order given, and values as raw bits, so a float comes back exactly.
// The checksum covers the mark, version, first dot and body. An empty list still has a body, the
// zero count, spelled "AAAAAA".
std::string encodeSaveCode(const std::vector<StoreEntry>& entries) {
    std::string body;
    putU32(body, uint32_t(entries.size()));
    for (const StoreEntry& e : entries) {
        body += char(e.type == StoreEntry::Type::Int ? 0 : 1);
        putU32(body, uint32_t(e.key.size()));
        body += e.key;
        putU32(body, uint32_t(e.bits));
    }
    std::string code = std::string(kMagic) + std::to_string(kSaveCodeVersion) + "." + base64url(body);
    return code + "." + hex8(crc32(code));
}

// `out` is assigned only on success; `detail` may be null.
SaveCodeError decodeSaveCode(std::string_view raw, std::vector<StoreEntry>& out, std::string* detail) {
    // A text editor's UTF-8 byte-order mark is no part of the code.
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    std::string code;
    code.reserve(raw.size());
    // Whitespace is dropped everywhere, not just at the ends, so a code wrapped over several lines
    // still reads, as does the newline replaceWith appends.
    for (char c : raw)
        if (!isSpace(c)) code += c;
    if (detail) detail->clear();
    if (code.empty()) return SaveCodeError::Empty;
    if (code.compare(0, kMagic.size(), kMagic) != 0) {
        if (detail) *detail = "it does not start with " + std::string(kMagic);
        return SaveCodeError::Foreign;
    }

    // The envelope (mark, version, checksum) is the same in every version, so
    // a changed character reads as damage, and a sound code of a later
    // version is told apart from one this build cannot read.
    size_t digits = kMagic.size();
    while (digits < code.size() && code[digits] >= '0' && code[digits] <= '9') ++digits;
    size_t lastDot = code.rfind('.');
    // The bounds test must come before code[digits]. The 9 is the last dot plus eight checksum
    // digits: in "IDLESAVE1.AAAAAA.1234abcd" digits is 9, lastDot 16 and the size 25.
    if (digits == kMagic.size() || digits >= code.size() || code[digits] != '.' || lastDot == digits ||
        code.size() - lastDot != 9)
        return damaged(detail, "its parts are missing");
    std::string_view signedPart = std::string_view(code).substr(0, lastDot);
    // Checked before the version, so that an altered version digit reports Damaged, not Newer.
    if (code.compare(lastDot + 1, 8, hex8(crc32(signedPart))) != 0)
        return damaged(detail, "the checksum does not match");
    int version = 0;
    auto [end, ec] = std::from_chars(code.data() + kMagic.size(), code.data() + digits, version);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && version > kSaveCodeVersion)) {
        if (detail) *detail = "this build reads up to version " + std::to_string(kSaveCodeVersion);
        return SaveCodeError::Newer;
    }
    // Only digits get this far, so in practice this catches version 0.
    if (ec != std::errc() || version < 1) return damaged(detail, "no version number after the mark");

    std::string body;
    if (!unbase64url(signedPart.substr(digits + 1), body)) return damaged(detail, "the body is not base64url");
    Reader r{body};
    uint32_t count = 0;
    // The smallest entry takes 9 bytes (type, key length, empty key, bits), so a 22-byte body can
    // hold at most 2. This also bounds the reserve below.
    if (!r.u32(count) || count > body.size() / 9) return damaged(detail, "the key count does not fit the body");
    std::vector<StoreEntry> entries;
    entries.reserve(count);
    std::set<std::pair<std::string, StoreEntry::Type>> seen;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        uint32_t keyLength = 0, bits = 0;
        StoreEntry e;
        if (!r.u8(type) || !r.u32(keyLength) || !r.bytes(keyLength, e.key) || !r.u32(bits))
            return damaged(detail, "a key runs past the end");
        if (type > 1) return damaged(detail, "a key has an unknown type");
        e.type = type == 0 ? StoreEntry::Type::Int : StoreEntry::Type::Float;
        e.bits = int32_t(bits);
        // The same key may appear once as int and once as float.
        if (!seen.emplace(e.key, e.type).second) return damaged(detail, "a key is listed twice");
        entries.push_back(std::move(e));
    }
    if (r.at != body.size()) return damaged(detail, "bytes are left after the last key");
    out = std::move(entries);
    return SaveCodeError::None;
}

// An empty result tells replaceWith that there is no file to keep a backup beside.
std::string previousSavePath(const Store& s) {
    if (s.path().empty() || s.path() == ":memory:") return {};
    return s.path() + ".previous.txt";
}

namespace {

// The backup is written first, and a failure there returns before the store is touched. Each
// replacement overwrites the backup of the one before. On success `outcome` keeps its default.
SaveReplace replaceWith(Store& s, const std::vector<StoreEntry>& entries) {
    SaveReplace r;
    r.backup = previousSavePath(s);
    if (!r.backup.empty() && !writeTextFile(r.backup, encodeSaveCode(s.entries()) + "\n", r.error)) {
        r.outcome = SaveReplace::Outcome::BackupFailed;
        r.error = "cannot keep the current save: " + r.error;
        return r;
    }
    if (!s.replaceAll(entries, r.error)) {
        r.outcome = SaveReplace::Outcome::WriteFailed;
        r.error = "cannot write the save " + s.path() + ": " + r.error;
        return r;
    }
    r.keys = s.entries().size();
    return r;
}

}  // namespace

// A code that fails to decode changes neither the store nor the backup. `check` may be empty;
// otherwise it gets the decoded entries before they are stored.
SaveReplace importSaveCode(Store& s, std::string_view code, SaveCodeCheck check) {
    std::vector<StoreEntry> entries;
    std::string detail;
    SaveReplace r;
    r.codeError = decodeSaveCode(code, entries, &detail);
    if (r.codeError != SaveCodeError::None) {
        r.outcome = SaveReplace::Outcome::BadCode;
        r.error = describe(r.codeError) + (detail.empty() ? std::string() : ": " + detail);
        return r;
    }
    std::vector<std::string> corrected;
    if (check) corrected = check(entries);
    // This overwrites the whole result, so `corrected` is attached afterwards, even when the
    // replacement failed.
    r = replaceWith(s, entries);
    r.corrected = std::move(corrected);
    return r;
}

// Goes through the backup too, so the save being cleared can be imported again from that file.
SaveReplace resetSave(Store& s) { return replaceWith(s, {}); }

// Writes a temporary file beside the target and renames it over, so a failure midway leaves the
// old file as it was.
bool writeTextFile(const std::string& path, std::string_view text, std::string& err) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = "cannot write " + path + ": " + errnoText();
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        // A write may take only part of the text, so the loop resumes at `done`; an interrupted
        // call is simply repeated.
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) ok = false;
        else done += size_t(w);
    }
    // Flushed before the rename, so that the final name does not come to stand for data still
    // unwritten.
    if (ok && ::fsync(fd) != 0) ok = false;
    // The message is built before close, which could change errno. A close error is reported only
    // if nothing failed earlier.
    if (!ok) err = "cannot write " + path + ": " + errnoText();
    if (::close(fd) != 0 && ok) {
        err = "cannot write " + path + ": " + errnoText();
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        err = "cannot write " + path + ": " + errnoText();
        ok = false;
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// On failure `err` arrives holding the reader's reason and leaves with the path put in front.
bool readTextFile(const std::string& path, std::string& out, std::string& err) {
    if (readRegularFile(path, kMaxFileBytes, out, err)) return true;
    err = "cannot read " + path + ": " + err;
    return false;
}

}  // namespace eng
