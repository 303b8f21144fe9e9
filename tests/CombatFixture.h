// The real game scene, loaded from a fresh in-memory save, for tests of the
// combat loop. The manager's automatic buying and level rise are switched
// off so that only what a test does changes the numbers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "JiaoBen/DiRen.h"
#include "platform/core/Engine.h"
#include "JiaoBen/FaSheQi.h"
#include "scene/GameScene.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "platform/store/StorePart.h"
#include "JiaoBen/ZidanButton.h"

namespace combat_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class CombatField : public ::testing::Test {
protected:
    // Values to write into the save before the scene loads.
    virtual void presets(eng::Store&) {}

    void SetUp() override {
        presets(eng::storeOf(e));
        scene::registerGameScene(e);
        ASSERT_TRUE(e.loadSceneNow(scene::kGameScene));
        zb = ZidanButton::zidanbuttondanli();
        player = Player::player();
        spawner = ShuaXin::shuaxindanli();
        launcher = FaSheQi::fasheqidanli();
        ASSERT_NE(zb, nullptr);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(spawner, nullptr);
        ASSERT_NE(launcher, nullptr);
        zb->iszidongshengji = false;
        zb->isguaiwuzidongshengji = false;
        craft = &player->gameObject();
    }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) e.runFrame(dt);
    }

    // The enemy level; from 29 on, enough re-creations to pass the manager's gates.
    void setLevel(int32_t level) {
        if (level >= 29) zb->zhuanshengcishu = 5;
        zb->direndengji = level;
    }

    // An enemy of kind 0..2 at `at`, started (its hit points come from the
    // enemy level now). Far from the craft unless placed near it.
    DiRen& enemy(eng::Vec3 at = {900, 1500, 0}, int kind = 0) {
        const eng::Template& t = kind == 0 ? spawner->dir : kind == 1 ? spawner->dir1 : spawner->dir2;
        eng::GameObject& o = e.instantiate(t, at);
        DiRen* d = o.getComponent<DiRen>();
        EXPECT_NE(d, nullptr);
        e.runFrame(0);  // its start
        return *d;
    }

    // No flat damage bonus, so a hit deals exactly the multiplied damage.
    void noBonuses() {
        zb->zhuanshengcishu1 = 0;
        zb->zhuanshengshanghai = 0;
        zb->zhuanshengzhenshang = 0;
        zb->zhenshangcishu1000 = 0;
        zb->zhenshang2000 = 0;
    }

    int countNamed(const std::string& name) const {
        int n = 0;
        e.forEachObject([&](eng::GameObject& o) {
            if (o.name() == name) ++n;
        });
        return n;
    }

    eng::Engine e;
    ZidanButton* zb = nullptr;
    Player* player = nullptr;
    ShuaXin* spawner = nullptr;
    FaSheQi* launcher = nullptr;
    eng::GameObject* craft = nullptr;
};

}  // namespace combat_test
