// `save export FILE` and `save import FILE`: the save as a save code and back.
#include <filesystem>
#include <ostream>

#include "app/FrontEnds.h"
#include "app/Session.h"
#include "JiaoBen/SaveKeys.h"
#include "platform/store/SaveCode.h"
#include "platform/store/StorePart.h"

namespace app {

namespace {

// The save the command works on: --save, else the player's own.
SessionOptions saveOptions(const CliOptions& opt) {
    SessionOptions so;
    so.savePath = opt.savePath;
    so.playerSave = true;
    return so;
}

}  // namespace

int runSaveExport(const CliOptions& opt, std::istream&, std::ostream& out, std::ostream& err) {
    const std::string path = opt.savePath.value_or(eng::Store::defaultPath(kAppName));
    // Opening a missing save would make an empty one; there is nothing to export.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        err << kAppName << ": there is no save at " << path << " to export\n";
        return kExitNotDone;
    }
    Session session;
    if (!session.open(saveOptions(opt), err)) return kExitNotDone;
    eng::Store& store = eng::storeOf(session.engine());
    const std::vector<eng::StoreEntry> entries = store.entries();
    std::string why;
    if (!eng::writeTextFile(opt.codeFile, eng::encodeSaveCode(entries) + "\n", why)) {
        err << kAppName << ": " << why << '\n';
        return kExitNotDone;
    }
    out << kAppName << ": exported " << entries.size() << " keys of " << store.path() << " to " << opt.codeFile
        << '\n';
    return kExitOk;
}

int runSaveImport(const CliOptions& opt, std::istream&, std::ostream& out, std::ostream& err) {
    // The code is read before the save is touched.
    std::string code, why;
    if (!eng::readTextFile(opt.codeFile, code, why)) {
        err << kAppName << ": " << why << '\n';
        return kExitNotDone;
    }
    Session session;
    if (!session.open(saveOptions(opt), err)) return kExitNotDone;
    eng::Store& store = eng::storeOf(session.engine());
    const eng::SaveReplace r = eng::importSaveCode(store, code, &cundang::checkSaveCode);
    if (!r.ok()) {
        err << kAppName << ": cannot import " << opt.codeFile << ": " << r.error << "; the save " << store.path()
            << " is unchanged\n";
        return kExitNotDone;
    }
    out << kAppName << ": imported " << r.keys << " keys from " << opt.codeFile << " into " << store.path();
    if (!r.backup.empty()) out << "; the previous save is in " << r.backup;
    out << '\n';
    if (!r.corrected.empty()) {
        // Values the game never gives: each reads as the nearest it does.
        out << kAppName << ": corrected values out of the game's range:";
        for (const std::string& k : r.corrected) out << ' ' << k;
        out << '\n';
    }
    return kExitOk;
}

}  // namespace app
