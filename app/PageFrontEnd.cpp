// The page's front end: the game played by a person in the browser, on the
// save in the browser's storage, with the browser's network check and the
// simulated adverts on their cards (the development settings, as the window's
// --dev-ads). It is this build's window: the same options, the same game.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/FrontEnds.h"
#include "app/Session.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/SaveKeys.h"
#include "platform/core/Numbers.h"
#include "platform/page/Page.h"
#include "platform/store/StorePart.h"
#include "platform/ui/Ui.h"

namespace app {

namespace {

Session* g_session = nullptr;

std::string jsonString(const std::string& t) {
    std::string out = "\"";
    for (char c : t) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20) out += ' ';
        else out += c;
    }
    return out + "\"";
}

}  // namespace

int runWindow(const CliOptions& opt, std::istream&, std::ostream&, std::ostream& err) {
    eng::PageOptions po;
    if (opt.fontPath) po.fontPath = *opt.fontPath;  // else the font the page ships
    // They live as long as the page: its frame loop runs after this function has gone.
    static eng::Page page(po);
    static Session session;
    g_session = &session;
    SessionOptions so = sessionOptions(opt);
    so.playerSave = true;
    so.clipboard = &page.clipboard();
    so.files = &page.files();
    so.probeUrl = opt.probeUrl;
    so.adsMode = ads::SimulatedAds::Mode::Manual;
    so.playerAdSettings = false;
    so.playerAudio = true;  // WebAudio, the volume in localStorage
    if (!session.open(so, err) || !session.loadScene(opt.scene.value_or(""), err)) return kExitError;
    static eng::UiEvents ui(session.engine());
    page.run(session.engine(), ui, [](float dt) { session.run(1, dt); },
             [&err] {
                 if (!session.saved(err)) err << kAppName << ": the last moments were not saved\n";
             });
}

}  // namespace app

// What the page's own tests read of a running game, as JSON: the frames run,
// the kills and coins saved, the enemies on the field, where the craft is, and of the element `name` its label's text and,
// when shown, where it sits on the canvas in CSS pixels (its centre), so a
// test taps where a player would.
extern "C" EMSCRIPTEN_KEEPALIVE const char* idlePageProbe(const char* name) {
    static std::string out;
    app::Session* s = app::g_session;
    if (!s || !eng::hasStore(s->engine())) return "{}";
    eng::Engine& e = s->engine();
    eng::Store& st = eng::storeOf(e);
    const int kills = st.getInt(cundang::key(cundang::Cun::shadishu), 0);
    const int coins = st.getInt(cundang::key(cundang::Cun::jin), 0);
    out = "{\"frames\":" + std::to_string(e.time().frameCount) + ",\"kills\":" + std::to_string(kills) +
          ",\"coins\":" + std::to_string(coins) + ",\"enemies\":" + std::to_string(e.countWithTag("diren")) +
          ",\"scene\":\"" + e.sceneName() + "\"";
    if (Player* p = Player::player()) {
        const eng::Vec3 at = p->gameObject().transform().position();
        out += ",\"craft\":[" + eng::formatGeneral(at.x) + "," + eng::formatGeneral(at.y) + "]";
    }
    if (name && name[0]) {
        if (eng::GameObject* o = e.find(name))
            if (eng::Label* l = o->getComponent<eng::Label>()) out += ",\"text\":" + app::jsonString(l->text);
        std::vector<eng::UiItem> items;
        eng::collectUi(e, items);
        for (const eng::UiItem& it : items) {
            if (it.graphic->gameObject().name() != name) continue;
            double w = 0, h = 0;
            emscripten_get_element_css_size("#canvas", &w, &h);
            const eng::CanvasFit fit = eng::CanvasFit::forWindow(int(w + 0.5), int(h + 0.5));
            const eng::Vec2 c = fit.toPixel(it.rect.center());
            out += ",\"x\":" + eng::formatGeneral(c.x) + ",\"y\":" + eng::formatGeneral(c.y);
            break;
        }
    }
    out += "}";
    return out.c_str();
}
