/*
 * Commits the engine's store at the end of a frame and, when nothing is left pending, backs it up
 * once the interval has passed. A held scene load moves hold_ from UntilBuilt through UntilStarts
 * to None, so sceneBuilt must come before the beforeStarts that lifts the hold.
 */
#include "platform/store/StorePart.h"

namespace eng {

StorePart::~StorePart() = default;

StorePart& StorePart::of(Engine& engine) {
    if (StorePart* p = engine.findPart<StorePart>()) return *p;
    return engine.addPart(std::make_unique<StorePart>(engine));
}

Store& StorePart::store() {
    if (!store_) store_ = Store::inMemory();
    return *store_;
}

void StorePart::set(std::unique_ptr<Store> s) {
    frameEnd();
    store_ = std::move(s);
    lastBackup_ = engine_.time().unscaledTime;  // the store backs itself up at open
}

void StorePart::loadSceneHeld(std::string name) {
    if (!engine_.loadScene(std::move(name))) return;
    store().holdWrites(true);
    hold_ = Hold::UntilBuilt;
}

void StorePart::sceneBuilt() {
    if (hold_ == Hold::UntilBuilt) hold_ = Hold::UntilStarts;
}

void StorePart::beforeStarts() {
    // The new scene's own start hooks may write again.
    if (hold_ != Hold::UntilStarts) return;
    hold_ = Hold::None;
    store().holdWrites(false);
}

void StorePart::frameEnd() {
    if (!store_ || (store_->dirty() && !store_->commit())) return;
    if (engine_.time().unscaledTime - lastBackup_ < backupInterval) return;
    // Set before the result is known, so a failed backup waits a full interval.
    lastBackup_ = engine_.time().unscaledTime;
    store_->backup();
}

}  // namespace eng
