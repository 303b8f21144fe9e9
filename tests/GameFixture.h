// The real game scene for tests: its scenes registered on a fresh engine
// whose save is in memory; load() builds it and finds the manager.
#pragma once

#include <gtest/gtest.h>

#include "JiaoBen/ZidanButton.h"
#include "platform/core/Engine.h"
#include "platform/store/StorePart.h"
#include "scene/GameScene.h"

namespace game_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class GameFixture : public ::testing::Test {
protected:
    // Values to write into the save before the scene loads.
    virtual void presets(eng::Store&) {}

    void SetUp() override { scene::registerGameScene(e); }

    // Builds the game scene at once (its created and start hooks have run).
    void load() {
        presets(eng::storeOf(e));
        ASSERT_TRUE(e.loadSceneNow(scene::kGameScene));
        zb = ZidanButton::zidanbuttondanli();
        ASSERT_NE(zb, nullptr);
    }
    // Only what a test does changes the numbers: no automatic buying and no
    // rise of the enemy level.
    void holdLevels() {
        zb->iszidongshengji = false;
        zb->isguaiwuzidongshengji = false;
    }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) e.runFrame(dt);
    }

    eng::Engine e;
    ZidanButton* zb = nullptr;
};

}  // namespace game_test
