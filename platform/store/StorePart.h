// The store as a part of the engine's frame: the engine's one Store,
// committed at the end of every frame (and after pause and quit), backed up
// after each `backupInterval` seconds of unscaled frame time, and held during
// a scene load that must read it as it stood.
//
// Depends on: Engine (frame parts), Store. Offers: the engine's store to
// every layer above.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/Store.h"

namespace eng {

class StorePart final : public FramePart {
public:
    explicit StorePart(Engine& engine) : engine_(engine) {}
    ~StorePart() override;

    // The engine's part, registered on first use (with an in-memory store
    // until one is set).
    static StorePart& of(Engine& engine);

    Store& store();
    bool has() const { return store_ != nullptr; }
    // Commits what the old store has pending, then takes this one, which
    // backed itself up at open.
    void set(std::unique_ptr<Store> s);
    // Like Engine::loadScene, and the store takes no writes from now until
    // the new scene's start hooks are about to run (writes meanwhile are
    // dropped), so the new scene reads the store exactly as it stands now.
    // What is pending still commits at the end of the frame.
    void loadSceneHeld(std::string name);

    // A failed commit is tried again the next frame (see Store::commitError).
    double backupInterval = 180;

    void beforeStarts() override;
    void sceneBuilt() override;
    void frameEnd() override;

private:
    Engine& engine_;
    std::unique_ptr<Store> store_;
    double lastBackup_ = 0;  // unscaled time of the store's last backup
    // Where a hold of loadSceneHeld stands.
    enum class Hold { None, UntilBuilt, UntilStarts };
    Hold hold_ = Hold::None;
};

// Shorthands for the layers above.
inline Store& storeOf(Engine& e) { return StorePart::of(e).store(); }
inline bool hasStore(const Engine& e) {
    const StorePart* p = e.findPart<StorePart>();
    return p && p->has();
}
inline void setStore(Engine& e, std::unique_ptr<Store> s) { StorePart::of(e).set(std::move(s)); }
inline void loadSceneWithStoreHeld(Engine& e, std::string name) { StorePart::of(e).loadSceneHeld(std::move(name)); }

}  // namespace eng
