// The settings on "shezhiBT" and its panel "shezhimianban": the save as a
// save code (to a file, or a download in a page, and the clipboard where
// there is one), an import of one from either, and a new game after a confirmation. An import or a new game
// keeps the current save first and then loads the game scene again, so the
// game plays on from what was put in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/LiveInstance.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/UserFiles.h"
#include "platform/ui/Ui.h"

// What the program running the game offers the settings; it lives across
// scene loads.
struct SheZhiHost {
    eng::Clipboard* clipboard = nullptr;  // null without a window
    eng::UserFiles* files = nullptr;      // a page's downloads and uploads, used instead of codeFile
    std::string codeFile;                 // where codes are written and read; empty: nowhere
    std::string afterReload;              // told on the next game screen (the panel goes with the old one)
};

class SheZhi : public eng::Component {
public:
    static eng::LiveInstance<SheZhi> _shezhi;
    static SheZhi* shezhidanli() { return _shezhi.get(); }

    std::shared_ptr<SheZhiHost> host;

    eng::ObjectRef shezhimianban;      // the panel, over a backdrop that blocks the HUD
    eng::ObjectRef xinyouxiqueren;     // the new-game confirmation, over the panel
    eng::ObjectRef jianqiebansuo;      // the lock over the clipboard import, shown without a clipboard
    eng::Ref<eng::Label> shezhitishitext;  // what the last action did
    // The effects' volume: off, low, medium, high; the chosen one in xuanzhongse.
    eng::Ref<eng::Button> yinxiaoanniu[4];
    eng::Color xuanzhongse, weixuanse;

    void shezhiBT();           // opens the panel
    void shezhifanhui();       // closes it
    void daochu();           // export
    void daoruwenjian();     // import from the code file
    void daorujianqieban();  // import from the clipboard
    void xinyouxi();         // asks for the confirmation
    void querenxinyouxi();     // confirmed: a new game
    void quxiaoxinyouxi();     // not now
    void yinxiaoguan();        // effects off
    void yinxiaodi();          // low
    void yinxiaozhong();       // medium
    void yinxiaogao();         // high

    void onCreate() override;
    const eng::ClassInfo& classInfo() const override;

private:
    void tell(const std::string& text);
    void setVolume(int level);
    void showVolume();
    void importCode(const std::string& code);
    // What reads a code (the clipboard, a chosen file) calls with it: the
    // import, or `cannotRead` told and what `source` said logged.
    std::function<void(bool, const std::string&, const std::string&)> importWhenRead(const char* source,
                                                                                  const char* cannotRead);
    // Loads the game again on the save as it stands now: nothing of the old
    // game's last frame writes over it.
    void reload(const std::string& note);
};
