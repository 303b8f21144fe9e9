/*
 * Runs the settings panel: exports the save as a code, imports one, starts a new game and sets the
 * effects' volume. Both import buttons end in importCode, directly or through the callback from
 * importWhenRead, because a clipboard or file chooser may answer later. An import and a new game
 * follow the same path: the store is replaced first, a refusal is logged and told on the panel,
 * and only a success goes on to reload. The host is optional, so each use of it is checked first.
 */
#include "JiaoBen/SheZhi.h"

#include <filesystem>

#include "JiaoBen/YinXiao.h"
#include "JiaoBen/SaveKeys.h"
#include "platform/store/SaveCode.h"
#include "platform/store/StorePart.h"

eng::LiveInstance<SheZhi> SheZhi::_shezhi;

namespace {

// Starts with a comma because it is appended to a reason, as the tail of the same sentence.
constexpr const char* kUnchanged = "，存档未改变";
// The name a downloaded code gets, as the code file beside the save.
constexpr const char* kCodeFileName = "save-code.txt";
// Far more than any save's code; a bigger file is not one.
constexpr size_t kMaxCodeBytes = size_t{4} << 20;

// Turns a failed import into the text for the player. Backup and write failures are answered
// before the code's own error is looked at; a failure that fits none of the cases gets the general
// text at the end.
std::string refusal(const eng::SaveReplace& r) {
    using O = eng::SaveReplace::Outcome;
    using E = eng::SaveCodeError;
    if (r.outcome == O::BackupFailed) return std::string("无法备份当前存档") + kUnchanged;
    if (r.outcome == O::WriteFailed) return std::string("无法写入存档") + kUnchanged;
    switch (r.codeError) {
        case E::Empty: return std::string("存档代码是空的") + kUnchanged;
        case E::Foreign: return std::string("这不是本游戏的存档代码") + kUnchanged;
        case E::Newer: return std::string("存档代码来自更新的版本，请先更新游戏") + kUnchanged;
        case E::Damaged: return std::string("存档代码已损坏（不完整或被改动）") + kUnchanged;
        case E::None: break;
    }
    return std::string("导入失败") + kUnchanged;
}

// A path as the panel shows it: the folder and the file name on lines of
// their own, so a long folder does not push the name out of the panel.
std::string shownPath(const std::string& path) {
    // Splits after the last slash, which stays with the folder: "/a/b/c.txt" becomes "/a/b/" and
    // "c.txt". A bare file name is returned as it is.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash + 1) + "\n" + path.substr(slash + 1);
}

}  // namespace

void SheZhi::onCreate() {
    _shezhi = this;
    showVolume();
}

void SheZhi::tell(const std::string& text) {
    if (eng::Label* l = shezhitishitext.get()) l->setText(text);
}

void SheZhi::shezhiBT() {
    if (eng::GameObject* p = shezhimianban.get()) p->setActive(true);
    yinxiao::bofang(yinxiao::Dakai);
    // A confirmation left open when the panel was last closed would otherwise come back with it.
    if (eng::GameObject* c = xinyouxiqueren.get()) c->setActive(false);
    // Without a clipboard (no window) its button is locked.
    if (eng::GameObject* l = jianqiebansuo.get()) l->setActive(!host || !host->clipboard);
    tell("");
    showVolume();
}

// The level lives in the installed sound (kept outside the save), so a new
// game or an import keeps it.
void SheZhi::setVolume(int level) {
    eng::Audio* a = eng::Audio::current();
    if (!a) return;
    // The level is cast unchecked, so callers must pass 0 to 3, as the four button methods below
    // do.
    a->setVolume(static_cast<eng::Volume>(level));
    showVolume();
    yinxiao::bofang(yinxiao::Goumai);  // heard at the new level
}

void SheZhi::showVolume() {
    const eng::Audio* a = eng::Audio::current();
    // The volume's number doubles as the button's index, so yinxiaoanniu has to be filled in the
    // order off, low, medium, high. Without a sound device the default level is marked.
    const int chosen = static_cast<int>(a ? a->volume() : eng::kDefaultVolume);
    for (int i = 0; i < 4; ++i)
        if (eng::Button* b = yinxiaoanniu[i].get()) b->color = i == chosen ? xuanzhongse : weixuanse;
}

void SheZhi::yinxiaoguan() { setVolume(0); }
void SheZhi::yinxiaodi() { setVolume(1); }
void SheZhi::yinxiaozhong() { setVolume(2); }
void SheZhi::yinxiaogao() { setVolume(3); }

void SheZhi::shezhifanhui() {
    if (eng::GameObject* p = shezhimianban.get()) p->setActive(false);
    yinxiao::bofang(yinxiao::Guanbi);
}

// Tries the clipboard first and then one kind of file: the host's download if it has one,
// otherwise codeFile. The two results are independent, so the export counts as failed only when
// neither worked, and the message names what did.
void SheZhi::daochu() {
    // What the store holds now, writes of this frame included.
    const std::string code = eng::encodeSaveCode(eng::storeOf(engine()).entries());
    std::string why;
    bool toClipboard = false;
    if (host && host->clipboard) {
        std::string clipWhy;
        toClipboard = host->clipboard->setText(code, clipWhy);
        if (!toClipboard) engine().log().error("settings: cannot copy to the clipboard: " + clipWhy);
    }
    if (host && host->files) {
        const bool saved = host->files->save(kCodeFileName, code + "\n", why);
        if (!saved) engine().log().error("settings: cannot offer the code as a file: " + why);
        if (saved) tell(std::string("存档已下载为 ") + kCodeFileName + (toClipboard ? "\n并已复制到剪贴板" : ""));
        else if (toClipboard) tell("存档已复制到剪贴板\n（无法下载文件）");
        else tell("导出失败：无法下载文件");
        return;
    }
    const std::string file = host ? host->codeFile : std::string();
    // An empty path skips the write and leaves why empty, so a host without a code file logs no
    // error here.
    const bool toFile = !file.empty() && eng::writeTextFile(file, code + "\n", why);
    if (!why.empty()) engine().log().error("settings: " + why);
    if (toFile)
        tell("存档已导出到\n" + shownPath(file) + (toClipboard ? "\n并已复制到剪贴板" : ""));
    else if (toClipboard)
        tell("存档已复制到剪贴板\n（无法写入文件）");
    else
        tell("导出失败：无法写入文件" + (file.empty() ? std::string() : "\n" + shownPath(file)));
}

void SheZhi::daoruwenjian() {
    if (host && host->files) {
        host->files->open(kMaxCodeBytes, importWhenRead("the chosen file", "无法读取所选的文件"));
        tell("请选择存档代码文件");
        return;
    }
    const std::string file = host ? host->codeFile : std::string();
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined does not throw; it is reported
    // as not found.
    if (file.empty() || !std::filesystem::exists(file, ec)) {
        tell("找不到存档代码文件" + (file.empty() ? std::string() : "\n" + shownPath(file)));
        return;
    }
    std::string code, why;
    if (!eng::readTextFile(file, code, why)) {
        engine().log().error("settings: " + why);
        tell("无法读取存档代码文件\n" + shownPath(file));
        return;
    }
    importCode(code);
}

void SheZhi::daorujianqieban() {
    // The lock over the button is only set when the panel opens, so the clipboard is checked again
    // here.
    if (!host || !host->clipboard) {
        tell("没有剪贴板（只在游戏窗口中可用）");
        return;
    }
    host->clipboard->getText(importWhenRead("the clipboard", "无法读取剪贴板"));
}

// Builds the callback that a clipboard or file chooser calls with the text it read. Both arguments
// are kept as bare pointers until then, so they must outlive the call, as string literals do.
std::function<void(bool, const std::string&, const std::string&)> SheZhi::importWhenRead(const char* source,
                                                                                      const char* cannotRead) {
    // The text may arrive in a later frame (a page's clipboard or file chooser), when this panel may be gone.
    eng::Ref<SheZhi> self(this);
    return [self, source, cannotRead](bool ok, const std::string& code, const std::string& why) {
        SheZhi* s = self.get();
        if (!s) return;
        if (!ok) {
            // A failed read that gives no reason is still told to the player but leaves no line in
            // the log.
            if (!why.empty()) s->engine().log().error(std::string("settings: cannot read ") + source + ": " + why);
            s->tell(cannotRead);
            return;
        }
        s->importCode(code);
    };
}

// Replaces the save with the one in the code, passing checkSaveCode along so that values outside
// the game's range are corrected instead of refusing the import. The corrected keys are named to
// the player and in the log.
void SheZhi::importCode(const std::string& code) {
    const eng::SaveReplace r = eng::importSaveCode(eng::storeOf(engine()), code, &cundang::checkSaveCode);
    if (!r.ok()) {
        engine().log().error("settings: import refused: " + r.error);
        tell(refusal(r));
        return;
    }
    std::string note = "存档已导入，原存档已备份";
    if (!r.corrected.empty()) {
        std::string keys, shown;
        for (size_t i = 0; i < r.corrected.size(); ++i) {
            keys += (i ? ", " : "") + r.corrected[i];
            // Stops following keys after the third name. With five corrected keys the log lists
            // all five, while the note shows three and the total of 5; with exactly three no total
            // is added.
            if (i < 3) shown = keys;
        }
        engine().log().warning("settings: corrected values out of the game's range: " + keys);
        // A toast has room for a few names.
        if (r.corrected.size() > 3) shown += " 等" + std::to_string(r.corrected.size()) + "项";
        note += "\n已修正超出范围的数值：" + shown;
    }
    reload(note);
}

void SheZhi::xinyouxi() {
    if (eng::GameObject* c = xinyouxiqueren.get()) c->setActive(true);
}

void SheZhi::quxiaoxinyouxi() {
    if (eng::GameObject* c = xinyouxiqueren.get()) c->setActive(false);
}

void SheZhi::querenxinyouxi() {
    // The confirmation lies over the panel, so it is closed before the outcome is known and a
    // refusal can be read beneath it.
    if (eng::GameObject* c = xinyouxiqueren.get()) c->setActive(false);
    const eng::SaveReplace r = eng::resetSave(eng::storeOf(engine()));
    if (!r.ok()) {
        engine().log().error("settings: new game refused: " + r.error);
        tell(r.outcome == eng::SaveReplace::Outcome::BackupFailed ? "无法备份当前存档，未开始新游戏"
                                                                  : "无法写入存档，未开始新游戏");
        return;
    }
    reload("已开始新游戏，原存档已备份");
}

void SheZhi::reload(const std::string& note) {
    // Stored before the load, since the label that tell writes to belongs to the scene being
    // replaced. Without a host the note is dropped.
    if (host) host->afterReload = note;
    eng::loadSceneWithStoreHeld(engine(), engine().sceneName());
}

const eng::ClassInfo& SheZhi::classInfo() const {
    // Pairs each handler with its name as text. The compiler does not check that the two match, so
    // a renamed method needs its text looked at as well. The table is static and built on the
    // first call.
    static const eng::ClassInfo info = eng::classInfo<SheZhi>(
        "SheZhi", {
                      {"shezhiBT", &SheZhi::shezhiBT},
                      {"shezhifanhui", &SheZhi::shezhifanhui},
                      {"daochu", &SheZhi::daochu},
                      {"daoruwenjian", &SheZhi::daoruwenjian},
                      {"daorujianqieban", &SheZhi::daorujianqieban},
                      {"xinyouxi", &SheZhi::xinyouxi},
                      {"querenxinyouxi", &SheZhi::querenxinyouxi},
                      {"quxiaoxinyouxi", &SheZhi::quxiaoxinyouxi},
                      {"yinxiaoguan", &SheZhi::yinxiaoguan},
                      {"yinxiaodi", &SheZhi::yinxiaodi},
                      {"yinxiaozhong", &SheZhi::yinxiaozhong},
                      {"yinxiaogao", &SheZhi::yinxiaogao},
                  });
    return info;
}
