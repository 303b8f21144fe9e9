// What the game shows back to a player between its rules, played through the
// scenario driver on the real game scene: a held button's pressed look, the
// figures of the run on the death panel, toasts kept clear of an open
// panel's content, the badges of a free skill point and a waiting claim, the
// hint after a press that changes nothing, and the boss's entrance.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Script.h"
#include "app/Session.h"
#include "platform/draw/Image.h"
#include "platform/render/Png.h"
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
