// The HUD as drawn: every number stays whole inside its box at the widest
// value it can be fed, at a phone's size and at the canvas's own, and the
// field's crowd of hit-point labels is thinned where they would overlap.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "JiaoBen/ShuaXin.h"
#include "JiaoBen/ZidanButton.h"
#include "platform/core/Engine.h"
#include "platform/draw/Drawables.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "scene/GameScene.h"
#include "tests/GameFixture.h"

namespace {

class HudFitTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(load());
        e.runFrame(1.0f / 60);
    }
    // Every object of the HUD shown, menus, windows and locks included.
    void showEverything() {
        e.forEachObject([](eng::GameObject& o) {
            if (o.getComponent<eng::UiRect>()) o.setActive(true);
        });
    }
    // Each number in every label becomes `extreme`, keeping its decimals:
    // "花费:500" -> "花费:-2147483648", "伤害:2.00" -> "伤害:-2147483648.00".
    void feed(const std::string& extreme) {
        static const std::regex number("-?[0-9]+(\\.([0-9]+))?");
        e.forEachObject([&](eng::GameObject& o) {
            auto* l = o.getComponent<eng::Label>();
            if (!l || !o.getComponent<eng::UiRect>()) return;
            std::string out;
            auto it = std::sregex_iterator(l->text.begin(), l->text.end(), number);
            size_t at = 0;
            for (; it != std::sregex_iterator(); ++it) {
                out += l->text.substr(at, it->position() - at);
                out += extreme;
                if ((*it)[2].matched) out += "." + (*it)[2].str();
                at = it->position() + it->length();
            }
            l->text = out + l->text.substr(at);
        });
    }
};

}  // namespace

TEST_F(HudFitTest, EveryLabelFitsItsBoxAtTheInt32Extremes) {
    eng::Renderer r;
    if (!r.ok()) GTEST_SKIP() << r.error();
    showEverything();
    const std::string plain = [&] {
        std::string all;
        e.forEachObject([&](eng::GameObject& o) {
            if (auto* l = o.getComponent<eng::Label>()) all += l->text;
        });
        return all;
    }();
    for (const char* extreme : {"-2147483648", "2147483647"}) {
        ASSERT_TRUE(e.loadSceneNow(scene::kGameScene));
        e.runFrame(1.0f / 60);
        showEverything();
        feed(extreme);
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            SCOPED_TRACE(std::string(extreme) + " at " + std::to_string(w) + "x" + std::to_string(h));
            r.render(e, w, h);
            const eng::CanvasFit fit = eng::CanvasFit::forWindow(w, h);
            int checked = 0;
            for (const eng::DrawnText& d : r.drawnTexts()) {
                const auto* l = dynamic_cast<const eng::Label*>(d.source);
                if (!l) continue;
                const eng::Rect box = l->gameObject().getComponent<eng::UiRect>()->rect();
                const eng::Vec2 tl = fit.toPixel({box.x, box.y + box.h});
                const eng::Vec2 br = fit.toPixel({box.x + box.w, box.y});
                SCOPED_TRACE(l->gameObject().name() + ": " + d.text);
                EXPECT_GE(d.x0, std::floor(tl.x) - 1);
                EXPECT_LE(d.x1, std::ceil(br.x) + 1);
                // Shrunk to fit, yet still read: 16 canvas units at least
                // (8 pixels on a 540-pixel-wide phone).
                EXPECT_GE(d.px, std::floor(16 * fit.scale));
                checked += d.text.find(extreme) != std::string::npos;
            }
            EXPECT_GE(checked, 40) << "the numbers of the HUD were drawn";
        }
    }
    EXPECT_EQ(plain.find("2147483647"), std::string::npos) << "a new game shows no extremes of its own";
}

TEST_F(HudFitTest, ALabelThatFitsKeepsItsSizeAndOneThatDoesNotShrinks) {
    eng::Renderer r;
    if (!r.ok()) GTEST_SKIP() << r.error();
    eng::GameObject* coins = e.find("jinbixianshitext");
    ASSERT_NE(coins, nullptr);
    auto* l = coins->getComponent<eng::Label>();
    auto drawnPx = [&] {
        r.render(e, 1080, 1920);
        for (const eng::DrawnText& d : r.drawnTexts())
            if (d.source == l) return d.px;
        return -1;
    };
    l->text = "100";
    EXPECT_EQ(drawnPx(), static_cast<int>(l->fontSize));
    l->text = "-2147483648";
    EXPECT_LT(drawnPx(), static_cast<int>(l->fontSize));
    l->shrinkToFit = false;
    EXPECT_EQ(drawnPx(), static_cast<int>(l->fontSize)) << "only on request";
}

// A crowd of enemies at one spot: of their labels only the front one is
// drawn, and each keeps its text; an enemy standing apart keeps its label.
TEST_F(HudFitTest, OverlappingEnemyLabelsAreDrawnOnceAndKeepTheirTexts) {
    eng::Renderer r;
    if (!r.ok()) GTEST_SKIP() << r.error();
    eng::GameObject* spawner = e.find("direnshuaxin");
    ASSERT_NE(spawner, nullptr);
    ShuaXin* s = spawner->getComponent<ShuaXin>();
    ASSERT_NE(s, nullptr);
    std::vector<eng::WorldText*> labels;
    auto enemyAt = [&](eng::Vec3 p) {
        eng::GameObject& o = e.instantiate(s->dir, p);
        eng::GameObject* hp = nullptr;
        for (const eng::ObjectRef& c : o.children())
            if (c->name() == "hpxianshi") hp = c.get();
        labels.push_back(hp->getComponent<eng::WorldText>());
        labels.back()->text = "18.00万";
    };
    for (int i = 0; i < 5; ++i) enemyAt({static_cast<float>(i) * 6, 200, 0});
    enemyAt({-300, -300, 0});
    r.render(e, 1080, 1920);
    std::vector<const eng::Component*> drawn;
    for (const eng::DrawnText& d : r.drawnTexts())
        if (dynamic_cast<const eng::WorldText*>(d.source)) drawn.push_back(d.source);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], labels[4]) << "the front one of the crowd";
    EXPECT_EQ(drawn[1], labels[5]) << "the one apart";
    for (eng::WorldText* t : labels) EXPECT_EQ(t->text, "18.00万");
}
