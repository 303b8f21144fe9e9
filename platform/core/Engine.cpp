/*
 * Runs the game's objects, components, scenes and frames. Objects and components sit in slots, and
 * handles carry a slot and a generation, so a handle to something freed resolves to null. A frame
 * runs posted functions, start hooks, fixed steps, updates, timers, destruction and then a
 * requested scene change, in that order. Destroying only marks an object; flushDestroyed frees it
 * later, which is what lets hooks destroy freely while lists are walked. Creation hooks are held
 * back while building_ is above zero, so they see a finished tree.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/core/Memory.h"

namespace eng {

namespace {

Engine* g_current = nullptr;
// Shared by all engines that ever run in the process, so a handle left from a destroyed engine
// does not match a slot of the next one until the counter wraps.
std::atomic<uint32_t> g_generation{0};

// A static inside the function is built on first use, so class infos that are themselves statics
// can register in whatever order they are initialised.
std::vector<const ClassInfo*>& classRegistry() {
    static std::vector<const ClassInfo*> all;
    return all;
}

}  // namespace

// ---------------------------------------------------------------- classes

ClassInfo::ClassInfo(std::string n, std::vector<std::pair<std::string, Method>> m)
    : name(std::move(n)), methods(std::move(m)) {
    // The registry keeps this bare pointer and nothing takes it out again, so a ClassInfo must
    // outlive every lookup by name.
    classRegistry().push_back(this);
}

const ClassInfo::Method* ClassInfo::find(std::string_view method) const {
    for (auto& [n, fn] : methods)
        if (n == method) return &fn;
    return nullptr;
}

// Finds only classes whose info has been built; registerComponent sees to that when the first
// component of a class is attached.
const ClassInfo* ClassInfo::byName(std::string_view name) {
    for (const ClassInfo* c : classRegistry())
        if (c->name == name) return c;
    return nullptr;
}

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the rest of the game goes on.
    std::string what = "unknown exception";
    // Throws the exception in flight again, just to read its message; one not derived from
    // std::exception keeps the default text.
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (Engine* e = Engine::current()) e->log().error("routine ended by an exception: " + what);
}

// ---------------------------------------------------------------- transform

Vec3 Transform::position() const {
    // The local position is scaled, then rotated, then moved by the parent's world values. With an
    // unrotated parent at x = 10 and scale 2, a local x of 3 lands at 16.
    GameObject* p = owner_->parent();
    if (!p) return localPosition;
    const Transform& pt = p->transform();
    return pt.position() + pt.rotation().rotate(scale(pt.lossyScale(), localPosition));
}

// Undoes position() step by step: world x 16 under a parent at 10 with scale 2 gives 6, then 3. An
// axis whose parent scale is 0 cannot be undone and gets 0.
void Transform::setPosition(Vec3 world) {
    GameObject* p = owner_->parent();
    if (!p) {
        localPosition = world;
        return;
    }
    const Transform& pt = p->transform();
    Vec3 d = pt.rotation().inverse().rotate(world - pt.position());
    Vec3 s = pt.lossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    localPosition = {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

Quat Transform::rotation() const {
    GameObject* p = owner_->parent();
    if (!p) return localRotation;
    return (p->transform().rotation() * localRotation).normalized();
}

void Transform::setRotation(Quat q) {
    GameObject* p = owner_->parent();
    localRotation = p ? (p->transform().rotation().inverse() * q).normalized() : q.normalized();
}

// Gives position, rotation and scale in one walk up the parents; asking for the three separately
// walks the chain again and again.
Transform::Pose Transform::pose() const {
    GameObject* p = owner_->parent();
    if (!p) return {localPosition, localRotation, localScale};
    const Pose pp = p->transform().pose();
    return {pp.position + pp.rotation.rotate(scale(pp.scale, localPosition)),
            (pp.rotation * localRotation).normalized(), scale(pp.scale, localScale)};
}

// A product axis by axis that leaves rotation out, so a turned child under an unevenly scaled
// parent is only approximated.
Vec3 Transform::lossyScale() const {
    GameObject* p = owner_->parent();
    return p ? scale(p->transform().lossyScale(), localScale) : localScale;
}

// ---------------------------------------------------------------- component

const ClassInfo& Component::classInfo() const {
    static const ClassInfo info("Component", {});
    return info;
}

// The name is checked now, so a wrong one is logged at the call and not when the delay has run
// out. advanceTimers makes the call, once; a negative delay counts as 0.
void Component::invoke(std::string_view name, float delay) {
    Engine& e = engine();
    if (!classInfo().find(name)) {
        e.log().error("invoke: class " + classInfo().name + " has no method " + std::string(name));
        return;
    }
    e.invokes_.push_back({Ref<Component>(this), std::string(name), std::max(0.0, double(delay)),
                          e.nextTimerFrame()});
}

// Entries are only emptied, not erased, because a method called from advanceTimers may cancel
// while that loop is walking the list. The loop's end removes them.
void Component::cancelInvokes() {
    Ref<Component> me(this);
    for (auto& inv : engine().invokes_)
        if (inv.target == me) inv.target = {};
}

// Takes over the coroutine and runs it at once, inside the caller, up to its first wait. One that
// finishes there is destroyed here; otherwise routines_ owns the handle and advanceTimers resumes
// it.
void Component::startRoutine(Routine r) {
    Engine& e = engine();
    Routine::Handle h = r.release();
    if (!h) return;
    h.resume();
    if (h.done()) {
        h.destroy();
        return;
    }
    e.routines_.push_back({Ref<Component>(this), h, e.nextTimerFrame()});
}

// A routine may call this on its own component, and destroying a coroutine while it runs is not
// allowed, so the owner is only emptied here.
void Component::stopRoutines() {
    Ref<Component> me(this);
    for (auto& r : engine().routines_)
        if (r.owner == me) r.owner = {};  // destroyed at the next sweep
}

// ---------------------------------------------------------------- object

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent())
        if (!o->activeSelf_) return false;
    return true;
}

// Showing an object runs the creation hooks it has missed so far; hiding runs none. Under a hidden
// parent nothing happens yet: showing the parent reaches this object through runCreateHooks.
void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (active && engine_->building_ == 0 && activeInHierarchy()) engine_->runCreateHooks(*this);
}

void GameObject::setParent(GameObject* newParent, bool worldStays) {
    if (newParent == parent()) return;
    // A loop in the parent chain would make every walk up the tree endless.
    for (GameObject* p = newParent; p; p = p->parent())
        if (p == this) {
            engine_->log().error("setParent: " + name_ + " cannot be its own ancestor");
            return;
        }
    // World values come from the parent chain, so they must be read before parent_ changes.
    Vec3 wp = transform_.position();
    Quat wr = transform_.rotation();
    Vec3 ws = transform_.lossyScale();
    if (GameObject* old = parent()) {
        ObjectRef me(this);
        auto& ch = old->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), me), ch.end());
    }
    parent_ = ObjectRef(newParent);
    if (newParent) newParent->children_.push_back(ObjectRef(this));
    // Without worldStays the local values are kept, so the object jumps to the same place relative
    // to its new parent.
    if (worldStays) {
        transform_.setPosition(wp);
        transform_.setRotation(wr);
        Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3{1, 1, 1};
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        // A world scale of 4 under a parent of scale 2 becomes a local 2.
        transform_.localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
}

// Looks at direct children only, hidden ones included, and skips those marked for destruction.
GameObject* GameObject::child(std::string_view n) const {
    for (const ObjectRef& r : children_)
        if (GameObject* c = r.get(); c && !c->destroying_ && c->name_ == n) return c;
    return nullptr;
}

// The owner must be set before registering, and componentAdded comes last because it may run
// onCreate, which can look the component up on its object. hooked_ keeps a bare pointer that stays
// valid, as moving the unique_ptr does not move the component.
void GameObject::attach(std::unique_ptr<Component> c) {
    Component& comp = *c;
    comp.owner_ = this;
    engine_->registerComponent(comp);
    if (!comp.noFrameHooks_) hooked_.push_back(&comp);
    components_.push_back(std::move(c));
    engine_->componentAdded(comp);
}

// ---------------------------------------------------------------- engine

Engine* Engine::current() { return g_current; }

uint32_t Engine::nextGeneration() {
    uint32_t g = ++g_generation;
    if (g == 0) g = ++g_generation;  // 0 means empty
    return g;
}

Engine::Engine() {
    if (g_current) {
        // Every handle resolves through the one engine: a second would make
        // them read the wrong objects.
        std::fputs("Engine: only one Engine may exist at a time\n", stderr);
        std::abort();
    }
    g_current = this;
    keepHeapMemory();
}

// Objects go first, while the parts can still hear of the teardown; then the parts go, last made
// first. g_current is cleared at the very end so that handles resolve in hooks and part
// destructors.
Engine::~Engine() {
    destroyAllNow();
    partsFrameEnd();
    while (!parts_.empty()) parts_.pop_back();
    g_current = nullptr;
}

// If slot 5 was freed at generation 12 and reused at 13, a handle holding (5, 12) gets null. An
// object that is only marked for destruction still resolves.
GameObject* Engine::resolve(uint32_t index, uint32_t gen) const {
    if (index >= objects_.size()) return nullptr;
    const ObjSlot& s = objects_[index];
    return s.gen == gen ? s.obj.get() : nullptr;
}

Component* Engine::resolveComponent(uint32_t index, uint32_t gen) const {
    if (index >= components_.size()) return nullptr;
    const CompSlot& s = components_[index];
    return s.gen == gen ? s.comp : nullptr;
}

namespace {

// A freed slot when there is one, else a new one at the end.
template <class Slot>
uint32_t takeSlot(std::vector<Slot>& slots, std::vector<uint32_t>& freeSlots) {
    // Returns an index and not a reference, since adding a slot may move the whole vector.
    if (!freeSlots.empty()) {
        const uint32_t slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }
    slots.emplace_back();
    return static_cast<uint32_t>(slots.size() - 1);
}

}  // namespace

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    const uint32_t slot = takeSlot(objects_, freeObjects_);
    auto obj = std::make_unique<GameObject>();
    GameObject& o = *obj;
    o.engine_ = this;
    o.name_ = std::move(name);
    o.slot_ = slot;
    o.gen_ = nextGeneration();
    o.order_ = nextOrder_++;
    o.transform_.owner_ = &o;
    // Slot and generation are filled in before setParent, which makes handles to the object.
    objects_[slot].obj = std::move(obj);
    objects_[slot].gen = o.gen_;
    order_.push_back(slot);
    if (parent) o.setParent(parent, false);
    // Remembered in creation order; runBuiltCreateHooks goes through this list once the outermost
    // build is done.
    if (building_ > 0) built_.push_back(ObjectRef(&o));
    return o;
}

void Engine::registerComponent(Component& c) {
    const uint32_t slot = takeSlot(components_, freeComponents_);
    c.slot_ = slot;
    c.gen_ = nextGeneration();
    components_[slot] = {&c, c.gen_};
    // A component with noFrameHooks_ gets no update, fixed update, pause or quit hooks, nor
    // contact events through hooked_. It still gets its create, start and destroy hooks.
    if (!c.noFrameHooks_) updateList_.push_back(Ref<Component>(&c));
    c.classInfo();  // builds (and so registers) the class's info for lookups by name
}

void Engine::componentAdded(Component& c) {
    // A component added during a build or to a hidden object is left to createComponents, which
    // runs when the build ends or the object is shown.
    if (building_ > 0 || !c.gameObject().activeInHierarchy()) return;
    // Set before the hook, so that a hook which shows or hides its object does not lead to a
    // second onCreate.
    c.created_ = true;
    c.onCreate();
    if (!c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(Ref<Component>(&c));
    }
}

// Returns false when a hook hid or removed the object, and runCreateHooks then leaves the children
// alone. Components not reached keep created_ false and get their turn when the object is next
// shown.
bool Engine::createComponents(GameObject& o) {
    ObjectRef ref(&o);
    // An index loop: a hook may add components.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.created_) continue;
        c.created_ = true;
        c.onCreate();
        if (!c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(Ref<Component>(&c));
        }
        if (!ref || !o.activeInHierarchy()) return false;  // a hook hid or removed it
    }
    return true;
}

void Engine::runCreateHooks(GameObject& root) {
    if (!createComponents(root)) return;
    // A copy, because a hook may add or move children while this loop runs; each child is tested
    // again just before its turn.
    std::vector<ObjectRef> kids = root.children_;
    for (const ObjectRef& k : kids)
        if (GameObject* ch = k.get(); ch && ch->activeSelf_ && root.activeInHierarchy()) runCreateHooks(*ch);
}

void Engine::runBuiltCreateHooks() {
    // The list is taken out first, as a hook may instantiate a template, which fills and runs
    // built_ itself.
    std::vector<ObjectRef> built = std::move(built_);
    built_.clear();
    for (const ObjectRef& r : built) {
        GameObject* o = r.get();
        // Hidden objects are passed over; setActive runs their hooks when they are shown. No walk
        // into children is needed, since each built object has its own entry.
        if (!o || !o->activeInHierarchy()) continue;
        createComponents(*o);
    }
}

GameObject& Engine::instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
    // A counter and not a flag, because a template's build may instantiate another. Only the
    // outermost call runs the hooks, so an inner call returns an object whose onCreate has not run
    // yet.
    ++building_;
    GameObject& root = createObject(t ? t.name() : std::string("(empty template)"), parent);
    if (t) t.build(root);
    // Placed before the hooks run, so onCreate already sees the final world pose.
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    --building_;
    ObjectRef r(&root);
    if (building_ == 0) runBuiltCreateHooks();
    // The hooks cannot free the root (frees happen at the end of the frame).
    return *r.get();
}

void Engine::destroy(GameObject& obj, float delay) {
    if (obj.destroying_) return;
    // Written this way round so that a NaN delay also destroys now.
    if (!(delay > 0)) {
        markDestroy(obj);
        return;
    }
    double at = time_.time + delay;
    // A negative destroyAt_ means no time is set, so each object enters the list once. The
    // earliest time wins: at time 10, delays of 5 and then 2 give 15 and then 12.
    if (obj.destroyAt_ < 0) timedDestroy_.push_back(ObjectRef(&obj));
    if (obj.destroyAt_ < 0 || at < obj.destroyAt_) obj.destroyAt_ = at;
}

// Marks the whole subtree, parents before children, and frees nothing. The flag keeps an object
// from being queued twice.
void Engine::markDestroy(GameObject& obj) {
    if (obj.destroying_) return;
    obj.destroying_ = true;
    destroyQueue_.push_back(ObjectRef(&obj));
    for (const ObjectRef& k : obj.children_)
        if (GameObject* ch = k.get()) markDestroy(*ch);
}

// order_ keeps creation order, so the oldest active match wins.
GameObject* Engine::find(std::string_view name) const {
    for (uint32_t slot : order_) {
        const GameObject* o = objects_[slot].obj.get();
        if (o && !o->destroying_ && o->name_ == name && o->activeInHierarchy()) return const_cast<GameObject*>(o);
    }
    return nullptr;
}

GameObject* Engine::findIncludingHidden(std::string_view name) const {
    for (uint32_t slot : order_) {
        const GameObject* o = objects_[slot].obj.get();
        if (o && !o->destroying_ && o->name_ == name) return const_cast<GameObject*>(o);
    }
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (uint32_t slot : order_) {
        const GameObject* o = objects_[slot].obj.get();
        if (o && !o->destroying_ && o->tag_ == tag && o->activeInHierarchy()) return const_cast<GameObject*>(o);
    }
    return nullptr;
}

// The pointers are good only until destroyed objects are next flushed; keep an ObjectRef to hold
// one longer.
std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (uint32_t slot : order_) {
        const GameObject* o = objects_[slot].obj.get();
        if (o && !o->destroying_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(const_cast<GameObject*>(o));
    }
    return out;
}

int Engine::countWithTag(std::string_view tag) const {
    int n = 0;
    for (uint32_t slot : order_) {
        const GameObject* o = objects_[slot].obj.get();
        if (o && !o->destroying_ && o->tag_ == tag && o->activeInHierarchy()) ++n;
    }
    return n;
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(std::string name, SceneBuild build) {
    for (auto& [n, b] : scenes_)
        if (n == name) {
            // Registering a name again replaces its build function; a scene already running is not
            // touched.
            b = std::move(build);
            return;
        }
    scenes_.emplace_back(std::move(name), std::move(build));
}

bool Engine::hasScene(std::string_view name) const {
    for (auto& [n, b] : scenes_)
        if (n == name) return true;
    return false;
}

bool Engine::loadScene(std::string name) {
    if (!hasScene(name)) {
        log_.error("loadScene: no scene named " + name);
        return false;
    }
    // Only noted here; runFrame builds the scene near its end. Of several requests in one frame
    // the last one wins.
    pendingScene_ = std::move(name);
    return true;
}

bool Engine::refusedInFrame(const char* what) {
    // A scene change in mid-frame would free objects whose hooks are still on the call stack.
    if (!inFrame_) return false;
    log_.error(std::string(what) + ": refused inside a frame (between frames only)");
    return true;
}

bool Engine::loadSceneNow(const std::string& name) {
    if (refusedInFrame("loadSceneNow")) return false;
    if (!hasScene(name)) {
        log_.error("loadScene: no scene named " + name);
        return false;
    }
    // A direct load overrides a request still waiting, which would otherwise replace this scene at
    // the end of the next frame.
    pendingScene_.clear();
    buildScene(name);
    for (auto& p : parts_) p->beforeStarts();
    // The start hooks have run by the time this returns, except those of hidden objects.
    flushStarts();
    return true;
}

void Engine::buildScene(const std::string& name) {
    destroyAllNow();
    // Time left over from the old scene must not give the new one an early fixed step.
    time_.fixedAccumulator = 0;
    sceneName_ = name;
    for (auto& [n, b] : scenes_) {
        if (n != name) continue;
        SceneBuild build = b;  // the build may register scenes
        ++building_;
        build(*this);
        --building_;
        // Needed for more than speed: the build may have added scenes, which can invalidate this
        // loop's iterators.
        break;
    }
    runBuiltCreateHooks();
    for (auto& p : parts_) p->sceneBuilt();
}

void Engine::destroyAllNow() {
    // A scene teardown: no contact-end events, but every destroyed hook runs.
    for (auto& p : parts_) p->teardown();
    // Marking the roots is enough, as markDestroy goes down to the children.
    for (uint32_t slot : order_)
        if (GameObject* o = objects_[slot].obj.get(); o && !o->parent()) markDestroy(*o);
    // Makes flushDestroyed skip the parts' objectsDestroyed call and the contact events that would
    // follow it.
    tearingDown_ = true;
    flushDestroyed();
    tearingDown_ = false;
}

void Engine::clear() {
    if (refusedInFrame("clear")) return;
    destroyAllNow();
}

// ---------------------------------------------------------------- frames

void Engine::post(std::function<void()> fn) {
    // The lock lets other threads post; the function itself runs at the start of the next frame,
    // on the thread that runs frames.
    std::lock_guard<std::mutex> lock(postMutex_);
    posted_.push_back(std::move(fn));
}

void Engine::flushStarts() {
    std::vector<Ref<Component>> waiting;
    // Index loop: a start hook may create components that queue their own start.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Ref<Component> r = startQueue_[i];
        Component* c = r.get();
        if (!c || c->started_) continue;
        if (!c->gameObject().activeInHierarchy()) {
            // A hidden component stays queued, and its onStart waits until its object is active at
            // a later flush.
            waiting.push_back(r);
            continue;
        }
        c->started_ = true;
        c->onStart();
    }
    startQueue_ = std::move(waiting);
}

void Engine::fixedStep() {
    time_.inFixedStep = true;
    float frameDelta = time_.deltaTime;
    // Hooks that read deltaTime during a fixed step see the step's length; the frame's own value
    // is put back at the end.
    time_.deltaTime = time_.fixedDeltaTime;
    flushStarts();
    // The count is taken once, so components added by a hook wait for the next step.
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i].get();
        if (c && c->started_ && c->gameObject().activeInHierarchy()) c->onFixedUpdate();
    }
    // The parts step after the hooks, so they act on what onFixedUpdate has just set, and the
    // contacts they find are delivered within the same step.
    for (auto& p : parts_) p->fixedStep(time_.fixedDeltaTime);
    deliverContacts();
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

// Gives the first frame in which a new timer may count. frameCount rises at a frame's end, so
// inside frame 10 the answer is 11, while between frames it is 10, the frame about to run.
uint64_t Engine::nextTimerFrame() const { return time_.frameCount + (inFrame_ ? 1 : 0); }

void Engine::runFrame(float dt) {
    if (quit_ || refusedInFrame("runFrame")) return;
    inFrame_ = true;
    // The negated test turns NaN as well as a negative time into 0.
    if (!(dt >= 0)) dt = 0;
    {
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard<std::mutex> lock(postMutex_);
            // Swapped out under the lock but run outside it, so a posted function may post again
            // without a deadlock; that one runs next frame.
            posted.swap(posted_);
        }
        for (auto& fn : posted) fn();
    }

    time_.unscaledDeltaTime = dt;
    // Holding the game or scaling time affects only the scaled time; unscaledTime and the clock
    // move by the full dt.
    time_.deltaTime = time_.held ? 0.0f : dt * std::max(0.0f, time_.timeScale);
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    clock_.advance(dt);

    for (auto& p : parts_) p->beforeStarts();
    flushStarts();

    // Fixed steps: whole steps of the accumulated scaled time, capped per frame.
    const double fixed = time_.fixedDeltaTime;
    // A fixed step of zero or less turns fixed steps off. With 0.02, a delta of 0.05 runs two
    // steps and carries 0.01 over to the next frame.
    if (fixed > 0) {
        time_.fixedAccumulator += time_.deltaTime;
        int steps = 0;
        while (time_.fixedAccumulator + 1e-7 >= fixed) {
            if (steps >= time_.maxFixedStepsPerFrame) {
                // Drop the backlog rather than spiral: the game slows down instead.
                time_.fixedAccumulator = std::fmod(time_.fixedAccumulator, fixed);
                break;
            }
            fixedStep();
            time_.fixedAccumulator -= fixed;
            ++steps;
        }
        // The small tolerance in the loop can run a step slightly early and leave a tiny negative
        // rest, which is dropped here.
        if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;
    }

    // Starts what the fixed steps created, so it gets its first onUpdate in this same frame.
    flushStarts();
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i].get();
        if (c && c->started_ && c->gameObject().activeInHierarchy()) c->onUpdate();
    }

    // Timers come before the flush so that what they destroy is freed in this frame, and the scene
    // changes only once no hook is running.
    advanceTimers();
    flushDestroyed();
    if (!pendingScene_.empty()) {
        // The name is taken out first, so a scene asked for by the new scene's own hooks stays
        // pending for the next frame.
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        buildScene(name);
    }
    partsFrameEnd();

    // Press and release flags last for one frame only.
    for (int b = 0; b < 3; ++b) input_.mousePressedThisFrame[b] = input_.mouseReleasedThisFrame[b] = false;
    ++time_.frameCount;
    inFrame_ = false;
}

void Engine::advanceTimers() {
    // Scaled time: while the game is held this is 0, so waits in seconds stand still, but routines
    // waiting for a frame or a condition are still looked at.
    const double dt = time_.deltaTime;
    const uint64_t frame = time_.frameCount;

    // Delayed calls. Each waits while its object is hidden; a call made
    // during this frame starts counting next frame.
    const size_t nInv = invokes_.size();
    for (size_t i = 0; i < nInv; ++i) {
        Component* c = invokes_[i].target.get();
        if (!c) continue;
        if (frame < invokes_[i].frame || !c->gameObject().activeInHierarchy()) continue;
        // A delay of 0.05 at 0.02 a frame leaves 0.03, 0.01 and then -0.01, so the call comes in
        // the third counted frame.
        invokes_[i].remaining -= dt;
        if (invokes_[i].remaining > 1e-9) continue;
        // Name and target are taken out before the call, because the method may invoke again and
        // so move the vector's entries.
        std::string method = std::move(invokes_[i].method);
        invokes_[i].target = {};
        if (const ClassInfo::Method* m = c->classInfo().find(method)) (*m)(*c);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& p) { return !p.target; }),
                   invokes_.end());

    // Routines.
    const size_t nR = routines_.size();
    for (size_t i = 0; i < nR; ++i) {
        Component* c = routines_[i].owner.get();
        if (!c || frame < routines_[i].frame || !c->gameObject().activeInHierarchy()) continue;
        // Handle and promise are held apart from the list entry, as resuming may start more
        // routines and reallocate routines_. The promise lives in the coroutine itself and does
        // not move.
        Routine::Handle h = routines_[i].h;
        auto& p = h.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::Wait::None:
            case Routine::Wait::Frame: ready = true; break;
            case Routine::Wait::Seconds:
                p.remaining -= dt;
                ready = p.remaining <= 1e-9;
                break;
            case Routine::Wait::Until: ready = !p.until || p.until(); break;
        }
        if (!ready) continue;
        // The old wait is cleared before resuming, since the routine sets its next one while it
        // runs.
        p.wait = Routine::Wait::None;
        p.until = nullptr;
        h.resume();
        // An empty owner tells the sweep to destroy the finished coroutine; one that goes on is
        // not resumed again before the next frame.
        if (h.done()) routines_[i].owner = {};
        else routines_[i].frame = frame + 1;
    }
    sweepRoutines();

    // Delayed destruction, in scaled time.
    for (size_t i = 0; i < timedDestroy_.size();) {
        GameObject* o = timedDestroy_[i].get();
        if (!o || o->destroying_) {
            // Order does not matter here, so the last entry fills the gap, and i stays put because
            // that entry has not been looked at yet.
            timedDestroy_[i] = timedDestroy_.back();
            timedDestroy_.pop_back();
        } else if (time_.time + 1e-9 >= o->destroyAt_) {
            markDestroy(*o);
            timedDestroy_[i] = timedDestroy_.back();
            timedDestroy_.pop_back();
        } else {
            ++i;
        }
    }
}

void Engine::sweepRoutines() {
    for (size_t i = 0; i < routines_.size();) {
        if (!routines_[i].owner) {
            // Frees the coroutine and runs the destructors of its locals. Call this only when no
            // listed routine is running.
            routines_[i].h.destroy();
            routines_[i] = routines_.back();
            routines_.pop_back();
        } else {
            ++i;
        }
    }
}

void Engine::flushDestroyed() {
    bool freed = false;
    // Destroyed hooks may destroy more; a bounded number of rounds.
    for (int round = 0; round < 32 && !destroyQueue_.empty(); ++round) {
        // Taken out as a batch, so objects marked by the hooks below form the next round.
        std::vector<ObjectRef> batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::vector<GameObject*> objs;
        for (const ObjectRef& r : batch)
            if (GameObject* o = r.get()) objs.push_back(o);
        if (objs.empty()) continue;
        if (!tearingDown_) {
            // The parts hear first, so that the contact ends they report reach both objects while
            // these still exist.
            for (auto& p : parts_) p->objectsDestroyed(objs);
            deliverContacts();
        }
        // Every hook in the batch runs before anything is freed, so dying objects can still reach
        // each other. A component whose onCreate never ran gets no onDestroy.
        for (GameObject* o : objs)
            for (size_t i = 0; i < o->components_.size(); ++i)
                if (o->components_[i]->created_) o->components_[i]->onDestroy();
        for (GameObject* o : objs) {
            // Only a surviving parent needs its list mended; a dying one takes its list with it.
            if (GameObject* p = o->parent(); p && !p->destroying_) {
                ObjectRef me(o);
                auto& ch = p->children_;
                ch.erase(std::remove(ch.begin(), ch.end(), me), ch.end());
            }
        }
        std::vector<uint32_t> freedSlots;
        for (GameObject* o : objs) {
            for (auto& c : o->components_) {
                // From here on, handles to the component resolve to null, and the next line offers
                // its slot for reuse.
                components_[c->slot_] = {};
                freeComponents_.push_back(c->slot_);
            }
            freedSlots.push_back(o->slot_);
            objects_[o->slot_].gen = 0;
        }
        // Free the objects after every slot is cleared, so no destructor sees a half-freed tree.
        for (uint32_t s : freedSlots) objects_[s].obj.reset();
        freed = true;
        // Slots go back to the free list only now: nothing made during the hooks reused them.
        order_.erase(std::remove_if(order_.begin(), order_.end(), [&](uint32_t s) { return !objects_[s].obj; }),
                     order_.end());
        for (uint32_t s : freedSlots) freeObjects_.push_back(s);
    }
    // What is left stays in the queue, and the next flush goes on with it.
    if (!destroyQueue_.empty()) log_.error("destroy: gave up after 32 rounds of destroyed hooks");
    if (freed) {
        updateList_.erase(std::remove_if(updateList_.begin(), updateList_.end(),
                                         [](const Ref<Component>& r) { return !r; }),
                          updateList_.end());
        // Routines whose owner has just been freed are emptied, so the sweep destroys their
        // coroutines too.
        for (auto& r : routines_)
            if (r.owner && !r.owner.get()) r.owner = {};
        sweepRoutines();
        invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& p) { return !p.target; }),
                       invokes_.end());
    }
}

// Reaches components that are created but not yet started, unlike the update loops. The parts get
// their frame-end call as well, since no frame need follow a pause.
void Engine::pauseApp(bool paused) {
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i].get();
        if (c && c->created_ && c->gameObject().activeInHierarchy()) c->onPause(paused);
    }
    partsFrameEnd();
}

// The quit hooks run at most once per completed quit, and runFrame does nothing afterwards.
// Objects are not destroyed here; that is left to clear() or the destructor.
void Engine::quit() {
    if (quit_) return;
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i].get();
        if (c && c->created_ && c->gameObject().activeInHierarchy()) c->onQuit();
    }
    partsFrameEnd();
    quit_ = true;
}

void Engine::partsFrameEnd() {
    for (auto& p : parts_) p->frameEnd();
}

void Engine::deliverContacts() {
    using Kind = ContactEvent::Kind;
    // The parts are done with the step: hooks may make, hide or destroy
    // objects, and nothing they do changes the list being walked.
    // Index loop: a hook may register a part (its first collider or store write).
    for (size_t k = 0; k < parts_.size(); ++k) {
        const std::vector<ContactEvent>* events = parts_[k]->takeContacts();
        if (!events) continue;
        for (const ContactEvent& ev : *events) {
            GameObject* oa = ev.a.get();
            GameObject* ob = ev.b.get();
            // An event is dropped when either object has been freed. One that is only marked for
            // destruction still resolves, which is how contact ends reach it.
            if (!oa || !ob) continue;
            auto deliver = [&](GameObject& self, GameObject& other) {
                // Index loop: a hook may add components to the object.
                for (size_t i = 0; i < self.hooked_.size(); ++i) {
                    Component& c = *self.hooked_[i];
                    // Only created components hear of contacts; whether onStart has run or the
                    // object is hidden is not tested.
                    if (!c.created_) continue;
                    if (ev.trigger) {
                        switch (ev.kind) {
                            case Kind::Begin: c.onOverlapBegin(other); break;
                            case Kind::Stay: c.onOverlapStay(other); break;
                            case Kind::End: c.onOverlapEnd(other); break;
                        }
                    } else {
                        switch (ev.kind) {
                            case Kind::Begin: c.onContactBegin(other); break;
                            case Kind::Stay: c.onContactStay(other); break;
                            case Kind::End: c.onContactEnd(other); break;
                        }
                    }
                }
            };
            // Both sides get the event, each with the other object as the argument.
            deliver(*oa, *ob);
            // The first side's hooks cannot free the second (frees wait for the end of the frame).
            deliver(*ob, *oa);
        }
    }
}

// Objects marked for destruction still count until they are freed.
size_t Engine::objectCount() const {
    size_t n = 0;
    for (uint32_t s : order_)
        if (objects_[s].obj) ++n;
    return n;
}

// Freed slots stay in the vector with a null pointer, so its size alone would count too many.
size_t Engine::componentCount() const {
    size_t n = 0;
    for (auto& c : components_)
        if (c.comp) ++n;
    return n;
}

}  // namespace eng
