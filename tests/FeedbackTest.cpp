// What the game shows back to a player between its rules, played through the
// scenario driver on the real game scene: a held button's pressed look, the
// figures of the run on the death panel, toasts kept clear of an open
// panel's content, the badges of a free skill point and a waiting claim, the
// hint after a press that changes nothing, and the boss's entrance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Script.h"
#include "app/Session.h"
#include "platform/draw/Image.h"
#include "platform/render/Png.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "tests/ToastsOnScreen.h"

namespace fs = std::filesystem;

namespace {

class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::SessionOptions so;
        so.seed = 1;
        so.clock = app::kFixedClock;
        so.net = net::Outcome::Success;
        std::ostringstream err;
        ASSERT_TRUE(session.open(so, err)) << err.str();
        app::ScriptOptions opt;
        opt.web = session.fixedWeb();
        opt.ads = session.ads();
        script = std::make_unique<app::Script>(session.engine(), out, errors, opt);
    }
    void TearDown() override {
        for (const std::string& p : shots) fs::remove(p);
    }
    // Runs the lines, which must all hold; returns what they printed.
    std::string play(const std::string& lines) {
        out.str("");
        std::istringstream in(lines);
        EXPECT_EQ(script->run(in), 0) << errors.str();
        return out.str();
    }
    // The screen now, as the driver's screenshot writes it.
    eng::Image32 shot() {
        const std::string path =
            (fs::path(::testing::TempDir()) / ("feedback-" + std::to_string(shots.size()) + ".png")).string();
        shots.push_back(path);
        play("screenshot " + path + "\n");
        eng::Image32 img;
        std::string why;
        EXPECT_TRUE(eng::readPng(path, img, &why)) << why;
        return img;
    }
    eng::Engine& e() { return session.engine(); }
    eng::Rect rectOf(const char* name) {
        eng::GameObject* o = e().findIncludingHidden(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->getComponent<eng::UiRect>()->rect() : eng::Rect{};
    }

    app::Session session;
    std::ostringstream out, errors;
    std::unique_ptr<app::Script> script;
    std::vector<std::string> shots;
};

// The brightness of a canvas point in a 540 x 960 shot.
int brightness(const eng::Image32& img, eng::Vec2 canvas) {
    const eng::Vec2 px = eng::CanvasFit::forWindow(img.width, img.height).toPixel(canvas);
    const uint32_t v = img.at(static_cast<int>(px.x), static_cast<int>(px.y));
    return static_cast<int>((v & 255) + ((v >> 8) & 255) + ((v >> 16) & 255));
}

}  // namespace

// Held down, 武器 draws darker where its card shows (not its caption); let go,
// it opens its menu and looks as it did.
TEST_F(FeedbackTest, AHeldButtonLooksPressedAndLettingGoRestoresIt) {
    play("load\nframes 2\n");
    const eng::Rect r = rectOf("wuqixuanz");
    const eng::Vec2 card{r.x + 22, r.y + r.h * 0.5f};  // left of the caption, inside the round corners
    const int before = brightness(shot(), card);
    play("drag wuqixuanz 0 0\nframes 1\n");
    const int held = brightness(shot(), card);
    EXPECT_LT(held, before * 85 / 100) << "darker while held";
    play("release\nframes 10\nexpect shown wuqixuanzbt = 1\n");
    EXPECT_EQ(brightness(shot(), card), before);
}

// Overrun, the death panel's middle holds the run's figures, drawn whole
// between the title and the buttons at a phone's size and the canvas's own.
TEST_F(FeedbackTest, TheDeathPanelsMiddleHoldsTheRunsFigures) {
    play("set-int shadishu 1000\nload\npress KaiShiBUT\nseconds 40\nexpect shown sile = 1\n");
    const std::string figures = play("text sile_shadi\ntext sile_jinbi\ntext sile_shijian\ntext sile_tishi\n");
    EXPECT_EQ(figures.substr(0, figures.find("\n金币")), "杀敌 +25");
    EXPECT_NE(figures.find("金币 +30\n坚持了19秒\n提示："), std::string::npos) << figures;

    eng::Renderer r;
    if (!r.ok()) GTEST_SKIP() << r.error();
    const eng::Rect window = rectOf("sile_chuangkou");
    const eng::Rect title = rectOf("sile_chuangkou_title");
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        r.render(e(), w, h);
        const eng::CanvasFit fit = eng::CanvasFit::forWindow(w, h);
        auto pixels = [&](const eng::Rect& c) {
            const eng::Vec2 a = fit.toPixel({c.x, c.y + c.h}), b = fit.toPixel({c.x + c.w, c.y});
            return std::array<float, 4>{a.x, a.y, b.x, b.y};
        };
        const auto win = pixels(window), top = pixels(title);
        const auto left = pixels(rectOf("silebut1")), right = pixels(rectOf("fuhuo1bt"));
        int found = 0;
        for (const eng::DrawnText& d : r.drawnTexts()) {
            const auto* l = dynamic_cast<const eng::Label*>(d.source);
            if (!l || l->gameObject().name().rfind("sile_", 0) != 0 || l->gameObject().name() == "sile_chuangkou_title")
                continue;
            ++found;
            SCOPED_TRACE(d.text);
            EXPECT_GE(d.x0, win[0]);
            EXPECT_LE(d.x1, win[2]);
            EXPECT_GE(d.y0, top[3]) << "under the title";
            EXPECT_LE(d.y1, std::min(left[1], right[1])) << "over the buttons";
        }
        EXPECT_EQ(found, 4);
    }
}

// A toast that comes while a panel is open, and one already up when it
// opens, cover none of the panel's content over their whole two seconds:
// the weapon choice's first row, the skills' header and first row, and on
// the main screen the re-creation card's texts.
TEST_F(FeedbackTest, AToastOverAnOpenPanelKeepsOffItsContent) {
    const struct {
        const char* open;
        std::vector<const char*> content;
    } cases[] = {
        {"press wuqixuanz\nframes 10\n", {"wuqixuanzbt_title", "putongwuqi", "ziyanwuqi", "ziyansuo_caption"}},
        {"press Jineng\nframes 2\npress Jinengjiajinbi\n",
         {"jinengmianbanwuti_chuangkou_title", "xianyoujinengdian_caption", "xianyoujinengdianTEXT",
          "yiyongjinengdianshuText", "Jinengjiajinbi_caption", "jinengjinbidianshuText", "Jinengjiajinbi"}},
        {"", {"zaizao_caption", "zhuanshengxianshitext", "zhuanshengtishitext", "xuyaojinbitext", "xuyaobaoshitext"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        // A refused purchase before the panel opens and one after; the window
        // draws only after a frame, and so do we.
        play(std::string("load\nframes 2\npress zidongbt\npress bt01\nframes 20\n") + c.open +
             "press bt01\nframes 1\n");
        int seen = 0;
        for (int i = 0; i < 130; ++i) {
            for (eng::GameObject* o : [&] {
                     std::vector<eng::GameObject*> strips;
                     e().forEachObject([&](eng::GameObject& t) {
                         if (t.activeInHierarchy() && t.name() == "xinxx_di") strips.push_back(&t);
                     });
                     return strips;
                 }()) {
                ++seen;
                const eng::Rect s = o->getComponent<eng::UiRect>()->rect();
                for (const char* name : c.content) {
                    const eng::Rect k = rectOf(name);
                    EXPECT_FALSE(s.x < k.x + k.w && k.x < s.x + s.w && s.y < k.y + k.h && k.y < s.y + s.h)
                        << name << " under a toast at frame " << i;
                }
            }
            play("frames 1\n");
        }
        EXPECT_GT(seen, 150) << "toasts were up";
    }
}
