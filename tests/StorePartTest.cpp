// The store as a part of the engine's frame: what a frame commits, and a
// scene load that holds the store.
#include "platform/store/StorePart.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"

using namespace eng;

namespace {

class StorePartTest : public ::testing::Test {
protected:
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) e.runFrame(dt);
    }
    Engine e;
};

// Writes the frame counter into the store in every hook it can.
class Writer : public Component {
public:
    void onCreate() override { eng::storeOf(engine()).setInt("create " + gameObject().name(), 1); }
    void onStart() override { eng::storeOf(engine()).setInt("start " + gameObject().name(), 1); }
    void onUpdate() override { eng::storeOf(engine()).setInt("update", static_cast<int>(engine().time().frameCount)); }
    void onFixedUpdate() override { eng::storeOf(engine()).setInt("fixed", 1); }
    void onDestroy() override { eng::storeOf(engine()).setInt("destroy " + gameObject().name(), 1); }
};

// A scene loaded with the store held reads the store as it was at the call:
// the rest of the old scene's frame, its destroyed hooks, posted work and the
// new scene's created hooks write nothing; the new scene's start hooks may.
TEST_F(StorePartTest, SceneLoadWithTheStoreHeldLeavesTheStoreAsItWasUntilTheNewSceneStarts) {
    int built = 0;
    e.registerScene("s", [&](Engine& en) {
        en.createObject("o" + std::to_string(++built)).addComponent<Writer>();
    });
    e.loadSceneNow("s");
    frames(1);
    Store& st = eng::storeOf(e);
    st.deleteAll();
    st.setInt("kept", 7);
    eng::loadSceneWithStoreHeld(e, "s");
    st.setInt("late", 1);
    st.deleteAll();
    frames(1);
    EXPECT_FALSE(st.dirty());  // the kept key committed with the frame
    EXPECT_EQ(st.getInt("kept", 0), 7);
    for (const char* key : {"late", "update", "fixed", "destroy o1", "create o2", "start o2"})
        EXPECT_FALSE(st.hasInt(key)) << key;
    e.post([&] { eng::storeOf(e).setInt("posted", 1); });
    frames(1);
    EXPECT_FALSE(st.hasInt("posted"));
    EXPECT_TRUE(st.hasInt("start o2"));
    EXPECT_TRUE(st.hasInt("update"));
    EXPECT_FALSE(st.writesHeld());

    // A scene replaced at once ends the hold too.
    eng::loadSceneWithStoreHeld(e, "s");
    e.loadSceneNow("s");
    EXPECT_TRUE(st.hasInt("start o3"));
    EXPECT_FALSE(st.writesHeld());
}

// What a frame, a pause or quit wrote is committed by its end; writes
// between frames wait for the next of them.
TEST_F(StorePartTest, WritesCommitAtTheEndOfEachFrameAndAtPauseAndQuit) {
    EXPECT_FALSE(hasStore(e));
    Store& st = storeOf(e);
    EXPECT_TRUE(hasStore(e));
    e.createObject("w").addComponent<Writer>();
    frames(1);
    EXPECT_FALSE(st.dirty());
    EXPECT_EQ(st.getInt("update", -1), 0);
    st.setInt("between", 1);
    EXPECT_TRUE(st.dirty());
    e.pauseApp(true);
    EXPECT_FALSE(st.dirty());
    st.setInt("between", 2);
    e.quit();
    EXPECT_FALSE(st.dirty());
    setStore(e, nullptr);
    EXPECT_FALSE(hasStore(e));
}

}  // namespace
