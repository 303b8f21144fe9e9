// The busy field as drawn, in the real scene: the craft lies over everything
// else in the field, its dark rim and bright edge stand apart from every
// enemy kind, a hit flashes it, damage numbers clear away near it, and the
// boss comes in with a banner of its level and goes with a burst, its rules
// untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "JiaoBen/Boss1.h"
#include "platform/draw/Drawables.h"
#include "platform/physics/Physics.h"
#include "platform/store/StorePart.h"
#include "scene/BossShow.h"
#include "scene/WorldTuning.h"
#include "tests/CombatFixture.h"

using combat_test::CombatField;
using namespace scene::world;

namespace {

float luminance(eng::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class FieldLookTest : public CombatField {
protected:
    bool inCraft(const eng::GameObject* o) const {
        for (; o; o = o->parent())
            if (o == craft) return true;
        return false;
    }
    eng::SpriteRenderer& hull() { return *craft->getComponent<eng::SpriteRenderer>(); }
    eng::SpriteRenderer& rim() { return *craft->child("lunkuo")->getComponent<eng::SpriteRenderer>(); }
};

}  // namespace

// Every weapon shown and a crowd struck: whatever else the field draws lies
// under the craft's rim, which lies under its hull.
TEST_F(FieldLookTest, TheCraftIsDrawnOverEverythingElseInTheField) {
    zb->KaiShiBUT->setActive(false);
    spawner->isBoss = true;
    setLevel(300);
    for (int i = 0; i < 12; ++i) enemy({std::sin(float(i)) * 120, std::cos(float(i)) * 120, 0}, i % 3);
    e.instantiate(zb->boss1, {0, 200, 0});
    for (int w : {1, 2, 3, 4, 5, 6}) {
        zb->wuqi = w;
        frames(20);
    }
    EXPECT_LT(rim().sortingOrder, hull().sortingOrder);
    int others = 0;
    e.forEachObject([&](eng::GameObject& o) {
        if (inCraft(&o) || !o.activeInHierarchy()) return;
        int order = 0;
        if (auto* s = o.getComponent<eng::SpriteRenderer>()) order = s->sortingOrder;
        else if (auto* l = o.getComponent<eng::LineRenderer>()) order = l->sortingOrder;
        else if (auto* t = o.getComponent<eng::WorldText>()) order = t->sortingOrder;
        else return;
        ++others;
        EXPECT_LT(order, rim().sortingOrder) << o.name();
    });
    EXPECT_GT(others, 50);
}

// The rim is far darker than every enemy kind's body, edge and core, and the
// hull's edge far brighter than the rim, so one of the two shows on any crowd.
TEST_F(FieldLookTest, TheCraftsRimAndEdgeStandApartFromEveryEnemyKind) {
    const float rimLight = luminance(rim().color);
    EXPECT_GT(rim().color.a, 0.85f);
    EXPECT_GT(luminance(hull().outline) - rimLight, 0.8f);
    EXPECT_GE(hull().outlineWidth, 3);
    for (const EnemyLook& k : kEnemyKinds)
        for (eng::Color c : {k.colour, k.core})
            EXPECT_GT(luminance(c) - rimLight, 0.3f) << k.name;
    for (const EnemyLook& k : kEnemyKinds) EXPECT_GT(luminance(hull().outline) - luminance(k.edge), 0.5f) << k.name;
}

// A hit flashes the hull for a moment; hits close together blink it rather
// than hold it lit; a heal does not flash.
TEST_F(FieldLookTest, AHitFlashesTheCraftBriefly) {
    const eng::Color calm = hull().color;
    frames(2);
    player->playHp -= 5;
    frames(1);
    EXPECT_EQ(hull().color, kCraftFlashColour);
    frames(int(kCraftFlashSeconds * 60) + 1);
    EXPECT_EQ(hull().color, calm);
    player->playHp -= 5;  // sooner than kCraftFlashEvery after the first
    frames(1);
    EXPECT_EQ(hull().color, calm);
    frames(int(kCraftFlashEvery * 60));
    player->playHp -= 1;
    frames(1);
    EXPECT_EQ(hull().color, kCraftFlashColour);
    frames(30);
    player->playHp += 40;
    frames(1);
    EXPECT_EQ(hull().color, calm);
}

// Damage numbers are gone right at the craft, faded near it and whole
// further out; overlapping ones are thinned to the front one.
TEST_F(FieldLookTest, DamageNumbersClearAwayNearTheCraft) {
    craft->transform().setPosition({0, 0, 0});
    const eng::Template popup = enemy().kouxueliangwuti;
    const struct {
        float distance;
        float minAlpha, maxAlpha;
    } cases[] = {{0, 0, 0}, {kPopupClearRadius - 5, 0, 0}, {(kPopupClearRadius + kPopupWholeRadius) / 2, 0.2f, 0.8f},
                 {kPopupWholeRadius + 10, 1, 1}, {600, 1, 1}};
    for (const auto& c : cases) {
        eng::GameObject& o = e.instantiate(popup, {c.distance, 0, 0});
        const auto* t = o.getComponent<eng::WorldText>();
        const float share = t->color.a / kPopupColour.a;
        EXPECT_GE(share, c.minAlpha - 1e-4f) << c.distance;
        EXPECT_LE(share, c.maxAlpha + 1e-4f) << c.distance;
        EXPECT_EQ(t->enabled, c.maxAlpha > 0) << c.distance;
        EXPECT_TRUE(t->declutter);
    }
    // The craft comes to one: it fades as the craft nears.
    eng::GameObject& far = e.instantiate(popup, {300, 0, 0});
    frames(1);
    craft->transform().setPosition({300, 20, 0});
    frames(1);
    EXPECT_FALSE(far.getComponent<eng::WorldText>()->enabled);
}

// The boss grows and fades in over its entrance while a banner names its
// level; its colliders and place are the game's throughout. Its death
// leaves a burst that spreads and goes.
TEST_F(FieldLookTest, TheBossComesInWithABannerAndGoesWithABurst) {
    eng::storeOf(e).setInt("xueliang", 4);
    eng::GameObject& b = e.instantiate(zb->boss1, {0, 300, 0});
    auto* body = b.getComponent<eng::SpriteRenderer>();
    auto* boss = b.getComponent<Boss1>();
    boss->speed = 0;
    const float full = kBossRadius * 2;
    EXPECT_LT(body->size.x, full * 0.5f);
    EXPECT_LT(body->color.a, 0.1f);
    eng::GameObject* banner = e.findIncludingHidden("bossdengchang");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(banner->child("bossdengchang_text")->getComponent<eng::Label>()->text, "第4级BOSS来袭！");
    float last = body->size.x;
    for (int i = 0; i < 36; ++i) {
        frames(1);
        EXPECT_GE(body->size.x, last);
        last = body->size.x;
        EXPECT_EQ(b.getComponent<eng::CircleCollider2D>()->radius, kBossRadius) << "the body bullets hit stays whole";
    }
    frames(2);
    EXPECT_FLOAT_EQ(body->size.x, full);
    EXPECT_FLOAT_EQ(body->color.a, kBossColour.a);
    EXPECT_EQ(b.transform().position(), (eng::Vec3{0, 300, 0}));
    frames(int(1.8f * 60));
    EXPECT_FALSE(banner->activeSelf()) << "the banner goes by itself";

    boss->bosshp = -1e9f;  // beyond what it regains before its next tick
    frames(4);
    EXPECT_EQ(countNamed("boss1"), 0);
    ASSERT_EQ(countNamed("boss1_boom"), 1);
    eng::GameObject* burst = e.find("boss1_boom");
    const eng::Vec3 shardStart = burst->child("sui0")->transform().position();
    frames(20);
    const eng::Vec3 shardLater = burst->child("sui0")->transform().position();
    EXPECT_GT(std::hypot(shardLater.x - 0, shardLater.y - 300), std::hypot(shardStart.x - 0, shardStart.y - 300))
        << "the shards fly out from where it died";
    frames(int(kBossBurstSeconds * 60));
    EXPECT_EQ(countNamed("boss1_boom"), 0);
}
