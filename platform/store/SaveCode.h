// A whole store as one line of text, to carry a save to another machine or
// keep it by hand, and the import that puts one back.
//
//   IDLESAVE<version>.<body in base64url>.<CRC-32 of everything before it, 8 hex>
//
// The mark, the version and the checksum stay so in every version. The body
// lists every key with its type and its 32 bits (see SaveCode.cpp),
// so a float comes back bit for bit. A code is read whole before anything is
// written: a damaged, foreign or newer code changes nothing. Whitespace
// anywhere in a code is ignored, so a wrapped or indented paste still reads,
// and so is a UTF-8 byte-order mark at its start.
//
// Depends on: Store. Offers: encode / decode, the import and reset that back
// up the current content first, and the text file helpers they use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Store.h"

namespace eng {

inline constexpr int kSaveCodeVersion = 1;

enum class SaveCodeError {
    None,
    Empty,    // nothing but whitespace
    Foreign,  // not a save code at all
    Newer,    // a code of a later version than this build reads
    Damaged,  // a save code, but cut short or changed
};

// A sentence for logs and the command line (the game words its own).
const char* describe(SaveCodeError e);

std::string encodeSaveCode(const std::vector<StoreEntry>& entries);
// Fills `out` only when the whole code is sound; `detail` says what was wrong.
SaveCodeError decodeSaveCode(std::string_view code, std::vector<StoreEntry>& out, std::string* detail = nullptr);

// Where the content of a file store goes before an import or a reset: its
// code beside the save file. Empty for a store in memory.
std::string previousSavePath(const Store& s);

struct SaveReplace {
    enum class Outcome {
        Done,
        BadCode,       // the code was refused (codeError says why)
        BackupFailed,  // the current content could not be kept: nothing written
        WriteFailed,   // the store could not be written: nothing changed
    };
    Outcome outcome = Outcome::Done;
    SaveCodeError codeError = SaveCodeError::None;
    std::string error;   // what went wrong, for logs and the command line
    std::string backup;  // where the previous content went; empty in memory
    size_t keys = 0;     // keys in the store afterwards
    std::vector<std::string> corrected;  // keys whose values the check put right

    bool ok() const { return outcome == Outcome::Done; }
};

// What the owner of the keys does to a sound code's values before they are
// written: puts right what it cannot use and names those keys.
using SaveCodeCheck = std::vector<std::string> (*)(std::vector<StoreEntry>& entries);

// Backs up the current content (previousSavePath), then replaces it with the
// code's keys, passed through `check` when there is one, in one transaction.
SaveReplace importSaveCode(Store& s, std::string_view code, SaveCodeCheck check = nullptr);
// The same with every key gone: a new game.
SaveReplace resetSave(Store& s);

// Text files of codes. The write goes through a temporary file and a rename,
// so an old file is never left half overwritten. A read takes only a regular
// file (never waiting on a pipe) and refuses one larger than any save code
// could be (4 MiB).
bool writeTextFile(const std::string& path, std::string_view text, std::string& err);
bool readTextFile(const std::string& path, std::string& out, std::string& err);

}  // namespace eng
