// The font the browser build ships holds only the characters of the game's own
// texts. Every text the game draws, on every screen a player meets, must have
// its glyphs there: a missing one shows as a box on a player's phone.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/core/Engine.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "scene/GameScene.h"
#include "scene/ShipinScene.h"

namespace {

// The code points of UTF-8 text (a malformed byte counts as itself).
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + size_t(n) > s.size()) n = 1;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

class FontCoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FT_Init_FreeType(&lib_), 0);
        ASSERT_EQ(FT_New_Face(lib_, IDLE_FONT_SUBSET, 0, &face_), 0) << IDLE_FONT_SUBSET;
    }
    void TearDown() override {
        if (face_) FT_Done_Face(face_);
        if (lib_) FT_Done_FreeType(lib_);
    }

    // Draws the screen as it stands and notes every character the font lacks.
    void look(eng::Engine& e, eng::Renderer& r, const std::string& where) {
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            r.render(e, w, h);
            for (const eng::DrawnText& d : r.drawnTexts()) {
                ++texts_;
                for (uint32_t cp : codePoints(d.text)) {
                    if (cp == '\n' || FT_Get_Char_Index(face_, cp) != 0) continue;
                    if (missing_.insert(cp).second)
                        report_ << where << ": U+" << std::hex << cp << std::dec << " in \"" << d.text << "\"\n";
                }
            }
        }
    }

    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    std::set<uint32_t> missing_;
    std::ostringstream report_;
    int texts_ = 0;
};

}  // namespace

TEST_F(FontCoverageTest, EveryTextOfEveryScreenHasItsGlyphsInTheShippedFont) {
    eng::Renderer r(IDLE_FONT_SUBSET);
    ASSERT_TRUE(r.ok()) << r.error();

    app::Session session;
    app::SessionOptions so;
    so.seed = 7;
    so.clock = 1.7e9;
    so.net = net::Outcome::Success;
    std::ostringstream err;
    ASSERT_TRUE(session.open(so, err)) << err.str();
    ASSERT_TRUE(session.loadGame(err)) << err.str();
    eng::Engine& e = session.engine();
    session.run(1);
    look(e, r, "the start screen");

    // A played run: the field, its numbers, toasts and a death.
    ASSERT_TRUE(session.pressStart(err)) << err.str();
    for (int s = 0; s < 60; s += 5) {
        session.run(300);
        look(e, r, "after " + std::to_string(s + 5) + " s of play");
        std::string why;
        if (e.find("silebut1")) session.press("silebut1", why);
    }

    // Every window, menu and lock of the HUD at once, with the texts they start with.
    e.forEachObject([](eng::GameObject& o) {
        if (o.getComponent<eng::UiRect>()) o.setActive(true);
    });
    session.run(1);
    e.forEachObject([](eng::GameObject& o) {
        if (o.getComponent<eng::UiRect>()) o.setActive(true);
    });
    look(e, r, "every window shown");

    ASSERT_TRUE(session.loadScene("Shipin", err)) << err.str();
    session.run(1);
    look(e, r, "the advertising test panel");

    EXPECT_GT(texts_, 200);
    EXPECT_TRUE(missing_.empty()) << "characters the shipped font lacks:\n" << report_.str();
}
