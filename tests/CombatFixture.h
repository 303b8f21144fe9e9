// The real game scene, loaded from a fresh in-memory save, for tests of the
// combat loop. The manager's automatic buying and level rise are switched
// off so that only what a test does changes the numbers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "JiaoBen/DiRen.h"
#include "JiaoBen/FaSheQi.h"
#include "JiaoBen/Player.h"
#include "JiaoBen/ShuaXin.h"
#include "tests/GameFixture.h"

namespace combat_test {

using game_test::kFrame;

class CombatField : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(load());
        player = Player::player();
        spawner = ShuaXin::shuaxindanli();
        launcher = FaSheQi::fasheqidanli();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(spawner, nullptr);
        ASSERT_NE(launcher, nullptr);
        holdLevels();
        craft = &player->gameObject();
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

    Player* player = nullptr;
    ShuaXin* spawner = nullptr;
    FaSheQi* launcher = nullptr;
    eng::GameObject* craft = nullptr;
};

}  // namespace combat_test
