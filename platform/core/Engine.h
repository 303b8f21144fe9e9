// The engine core: scene objects, components and their lifecycle, templates,
// destruction, finding, time, delayed calls by name and routines.
//
// Depends on: Math, Log, Random, Clock. Offers: everything the game classes
// are written on. The physics and the store are parts of the frame that
// register with an engine (FramePart below); the core knows neither.
//
// Rules every caller can rely on:
// - One game thread. Only Engine::post may be called from another thread.
// - The engine owns every object; objects own their components. Game code
//   keeps ObjectRef / Ref<T> handles, which read empty once the target is
//   destroyed. A raw pointer or reference is valid only until the end of the
//   current frame (destruction is deferred to the end of the frame).
// - Only one Engine exists at a time (handles resolve through it); making a
//   second one ends the process, in every build.
// - Calls marked "between frames only" are refused, with a log line, when
//   made from a hook inside a frame.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace eng {

class Engine;
class GameObject;
class Component;
struct ClassInfo;

// ---------------------------------------------------------------- handles

// A generational handle to a scene object. Generations come from one counter
// for the whole process, so a handle never matches a later object, not even
// one made by a later Engine.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const GameObject* obj);  // NOLINT: implicit by design; null gives empty
    GameObject* get() const;           // nullptr once destroyed
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return index_ == o.index_ && gen_ == o.gen_; }
    bool isNull() const { return gen_ == 0; }  // never pointed at anything

private:
    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

// A generational handle to a component of type T.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* c);  // NOLINT: implicit by design; null gives empty
    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return index_ == o.index_ && gen_ == o.gen_; }
    template <class U>
    friend class Ref;
    template <class U>
    Ref(const Ref<U>& o) requires std::is_base_of_v<T, U> : index_(o.index_), gen_(o.gen_) {}

private:
    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

// ---------------------------------------------------------------- routines

// A routine is a C++20 coroutine returning Routine. It runs on the game thread,
// belongs to a component, dies with it and stands still while its object is
// hidden. co_await one of: nextFrame(), seconds(s) (scaled time),
// until(predicate), or an AsyncOp.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, Frame, Seconds, Until };
    struct promise_type {
        Wait wait = Wait::None;
        double remaining = 0;
        std::function<bool()> until;
        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }
    Handle release() { return std::exchange(h_, {}); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct WaitAwaiter {
    Routine::Wait wait;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = wait;
        h.promise().remaining = seconds;
        h.promise().until = std::move(until);
    }
    void await_resume() const noexcept {}
};
inline WaitAwaiter nextFrame() { return {Routine::Wait::Frame, 0, {}}; }
inline WaitAwaiter seconds(double s) { return {Routine::Wait::Seconds, s, {}}; }
inline WaitAwaiter until(std::function<bool()> pred) { return {Routine::Wait::Until, 0, std::move(pred)}; }

// Work finished off the game thread (a web request, say). The worker sets
// done; a routine that awaits it resumes on the game thread at a later frame.
struct AsyncOp {
    std::atomic<bool> done{false};
};
inline WaitAwaiter operator co_await(const std::shared_ptr<AsyncOp>& op) {
    return until([op] { return op->done.load(); });
}

// ---------------------------------------------------------------- classes

// Name and public argument-less methods of a component class, for delayed
// calls by name and for the scenario driver's `call CLASS.METHOD`.
struct ClassInfo {
    using Method = std::function<void(Component&)>;
    std::string name;
    std::vector<std::pair<std::string, Method>> methods;

    ClassInfo(std::string n, std::vector<std::pair<std::string, Method>> m);
    const Method* find(std::string_view method) const;
    // Among the classes that have had a component made in this process.
    static const ClassInfo* byName(std::string_view name);
};

// Builds a ClassInfo for T from member function pointers:
//   static const eng::ClassInfo info = eng::classInfo<Foo>("Foo", {{"bar", &Foo::bar}});
template <class T, class Methods>
ClassInfo classInfoOf(std::string name, const Methods& methods) {
    std::vector<std::pair<std::string, ClassInfo::Method>> m;
    for (auto& [n, fn] : methods)
        m.emplace_back(n, [fn](Component& c) { (static_cast<T&>(c).*fn)(); });
    return ClassInfo(std::move(name), std::move(m));
}
template <class T>
ClassInfo classInfo(std::string name, std::initializer_list<std::pair<const char*, void (T::*)()>> methods) {
    return classInfoOf<T>(std::move(name), methods);
}
// The same from a list put together at run time (a class whose handlers are
// defined in several files).
template <class T>
ClassInfo classInfo(std::string name, const std::vector<std::pair<const char*, void (T::*)()>>& methods) {
    return classInfoOf<T>(std::move(name), methods);
}

// ---------------------------------------------------------------- transform

// Local position, rotation and scale relative to the parent; world values are
// derived through the parent chain on each read.
class Transform {
public:
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { localRotation = Quat::euler(deg); }
    Vec3 lossyScale() const;
    Vec3 up() const { return rotation().rotate({0, 1, 0}); }
    Vec3 right() const { return rotation().rotate({1, 0, 0}); }
    void translate(Vec3 d) { setPosition(position() + d); }
    // position(), rotation() and lossyScale() at once, in one walk up the
    // parent chain (the same values: what a renderer reads of every sprite).
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    Pose pose() const;

    GameObject& gameObject() const { return *owner_; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
};

// ---------------------------------------------------------------- component

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    bool started() const { return started_; }

    // Hooks. A hidden object's components get none of the frame hooks.
    virtual void onCreate() {}        // when first active; inside the copy call for templates
    virtual void onStart() {}         // before the first onUpdate / onFixedUpdate
    virtual void onUpdate() {}        // every frame
    virtual void onFixedUpdate() {}   // every fixed step (time().deltaTime is the step)
    virtual void onContactBegin(GameObject& /*other*/) {}  // solid colliders
    virtual void onContactStay(GameObject& /*other*/) {}
    virtual void onContactEnd(GameObject& /*other*/) {}
    virtual void onOverlapBegin(GameObject& /*other*/) {}  // a trigger is involved
    virtual void onOverlapStay(GameObject& /*other*/) {}
    virtual void onOverlapEnd(GameObject& /*other*/) {}
    virtual void onPause(bool /*paused*/) {}  // application paused (true) / resumed (false)
    virtual void onQuit() {}
    virtual void onDestroy() {}

    virtual const ClassInfo& classInfo() const;

    // Calls method `name` of this component's class after `delay` seconds of
    // scaled time. An unknown name is logged as an error. The call dies with
    // the component and waits while the object is hidden.
    void invoke(std::string_view name, float delay);
    void cancelInvokes();
    // Runs the routine up to its first wait at once, then on later frames.
    void startRoutine(Routine r);
    void stopRoutines();

protected:
    // Set (in the constructor) by the engine's own parts that take no
    // onUpdate, onFixedUpdate or contact hooks, so that the colliders,
    // sprites and labels of a crowd cost no calls each frame. A subclass
    // that overrides those hooks sets it back.
    bool noFrameHooks_ = false;

private:
    friend class Engine;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    template <class T>
    friend class Ref;
};

// ---------------------------------------------------------------- object

class GameObject {
public:
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Showing an object for the first time runs the created hooks of its
    // components (and of its children's) that have not run yet.
    void setActive(bool active);
    // Marked for destruction at the end of this frame.
    bool destroying() const { return destroying_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_.get(); }
    // Keeps the world position and rotation when worldStays is true.
    void setParent(GameObject* parent, bool worldStays = true);
    const std::vector<ObjectRef>& children() const { return children_; }
    // The first child (not deeper) with this name, or nullptr.
    GameObject* child(std::string_view name) const;

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeHidden = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Engine& engine() const { return *engine_; }
    uint64_t creationOrder() const { return order_; }

private:
    friend class Engine;
    friend class ObjectRef;
    void attach(std::unique_ptr<Component> c);
    template <class T>
    T* findInChildren(bool includeHidden) const;

    Engine* engine_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool destroying_ = false;
    double destroyAt_ = -1;  // scaled time of a requested delayed destroy; <0 none
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
    uint64_t order_ = 0;
    Transform transform_;
    ObjectRef parent_;
    std::vector<ObjectRef> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Component*> hooked_;  // of components_, those that take contact hooks
};

// ---------------------------------------------------------------- templates

// A template is a factory that fills a new root object with children and
// components. Copies get the template's name.
class Template {
public:
    using Build = std::function<void(GameObject& root)>;
    Template() = default;
    Template(std::string name, Build build)
        : def_(std::make_shared<Def>(Def{std::move(name), std::move(build)})) {}
    explicit operator bool() const { return def_ != nullptr; }
    const std::string& name() const { return def_->name; }
    void build(GameObject& root) const { def_->build(root); }

private:
    struct Def {
        std::string name;
        Build build;
    };
    std::shared_ptr<const Def> def_;
};

// ---------------------------------------------------------------- time

struct Time {
    float deltaTime = 0;          // scaled; inside fixed-step callbacks, the fixed step
    float unscaledDeltaTime = 0;  // the frame as given
    float fixedDeltaTime = 0.02f; // fixed step length (setting)
    float timeScale = 1;          // 0 stops scaled timers, delayed calls and fixed steps
    // Scaled time stands still whatever timeScale says (something covers the
    // game, such as an advert); unscaled time and the clock go on, and a game
    // that sets timeScale meanwhile finds it as it left it afterwards.
    bool held = false;
    int maxFixedStepsPerFrame = 5;
    double time = 0;              // scaled seconds since the engine started
    double unscaledTime = 0;
    double fixedAccumulator = 0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// ---------------------------------------------------------------- input

// Pointer state that game code may read directly (screen pixels, y down).
struct TouchPoint {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    int id = 0;
    Phase phase = Phase::Began;
    Vec2 position;
};
struct InputState {
    std::vector<TouchPoint> touches;
    bool mouseDown[3] = {false, false, false};
    bool mousePressedThisFrame[3] = {false, false, false};
    bool mouseReleasedThisFrame[3] = {false, false, false};
    Vec2 mousePosition;
};

// ---------------------------------------------------------------- parts

// What happened to one touching pair of objects in a step (or when one side
// went): collected by a part (the physics), handed to both sides' contact or
// overlap hooks by the engine.
struct ContactEvent {
    enum class Kind : uint8_t { Begin, Stay, End };
    ObjectRef a, b;  // a was made before b
    bool trigger = false;
    Kind kind = Kind::Begin;
};

// A part of every frame that the core does not know (the physics, the store):
// it registers with the engine once (addPart) and is called at fixed points of
// each frame, parts in the order they registered. Parts run no game code; the
// contact events they collect are delivered by the engine after they return.
class FramePart {
public:
    virtual ~FramePart() = default;
    // Before the frame's first start hooks (after posted work and the time),
    // and in loadSceneNow before the new scene's start hooks.
    virtual void beforeStarts() {}
    // Each fixed step, after every onFixedUpdate of the step.
    virtual void fixedStep(float dt) {}
    // These objects are about to be destroyed, before their destroyed hooks
    // (not in a teardown).
    virtual void objectsDestroyed(const std::vector<GameObject*>& objs) {}
    // Every object is about to go without any events (a scene change, clear,
    // the engine's end).
    virtual void teardown() {}
    // A new scene is built and its created hooks have run.
    virtual void sceneBuilt() {}
    // The end of every frame, and after the pause and quit hooks and when the
    // engine goes.
    virtual void frameEnd() {}
    // The contact events collected since the last call, oldest first, or
    // null; the list stays as it is until the next call.
    virtual const std::vector<ContactEvent>* takeContacts() { return nullptr; }
};

// ---------------------------------------------------------------- engine

class Engine {
public:
    using SceneBuild = std::function<void(Engine&)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    // Objects
    // Makes a root object (or a child of parent). Its components' created
    // hooks run as they are added, unless a scene or template is being built.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // A copy of the template at a world position and rotation, optionally
    // under parent. The copy's created hooks have run when this returns.
    GameObject& instantiate(const Template& t, Vec3 position, Quat rotation = {}, GameObject* parent = nullptr);
    // Destroys at the end of the frame, or after `delay` seconds of scaled
    // time; of several requests the earliest wins. Children go with it.
    void destroy(GameObject& obj, float delay = 0);

    // Finding. The active-only forms skip hidden objects; all go in creation order.
    GameObject* find(std::string_view name) const;
    GameObject* findIncludingHidden(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    int countWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent() const;  // the first live component of class T on a shown object
    // Every live object, in creation order (none destroyed yet this frame skipped).
    template <class F>
    void forEachObject(F&& f) const;

    // Scenes
    void registerScene(std::string name, SceneBuild build);
    bool hasScene(std::string_view name) const;
    // Takes effect at the end of the current frame. False (and logged) for
    // an unknown name.
    bool loadScene(std::string name);
    // Replaces the scene at once and starts it (between frames only; false
    // when refused or unknown).
    bool loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }

    // Frames
    // Runs one frame of `dt` seconds of unscaled time (between frames only).
    void runFrame(float dt);
    void pauseApp(bool paused);
    // Quit hooks, then the parts' frame end (the store's last commit). No
    // frame may follow.
    void quit();
    bool quitting() const { return quit_; }
    // Every object destroyed now (destroyed hooks run), e.g. before shutdown
    // (between frames only).
    void clear();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    InputState& input() { return input_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Clock& clock() { return clock_; }

    // Parts of the frame (see FramePart). The engine owns them; they go, last
    // registered first, when the engine does, after its objects.
    template <class T>
    T& addPart(std::unique_ptr<T> part);
    // The registered part of class T, or nullptr.
    template <class T>
    T* findPart() const;

    // Hands work from any thread to the game thread; it runs at the start of
    // the next frame.
    void post(std::function<void()> fn);

    // Objects and components alive (for tests and benchmarks).
    size_t objectCount() const;
    size_t componentCount() const;

private:
    friend class GameObject;
    friend class Component;
    friend class ObjectRef;
    template <class T>
    friend class Ref;

    struct ObjSlot {
        std::unique_ptr<GameObject> obj;
        uint32_t gen = 0;
    };
    struct CompSlot {
        Component* comp = nullptr;
        uint32_t gen = 0;
    };
    struct PendingInvoke {
        Ref<Component> target;
        std::string method;
        double remaining;
        uint64_t frame;  // first frame in which it counts down
    };
    struct RunningRoutine {
        Ref<Component> owner;
        Routine::Handle h;
        uint64_t frame;  // first frame in which it may resume
    };

    GameObject* resolve(uint32_t index, uint32_t gen) const;
    Component* resolveComponent(uint32_t index, uint32_t gen) const;
    void registerComponent(Component& c);
    void componentAdded(Component& c);
    // Created hooks of one object's components; false when a hook hid or removed it.
    bool createComponents(GameObject& o);
    void runCreateHooks(GameObject& root);
    void runBuiltCreateHooks();
    void sweepRoutines();
    void flushStarts();
    void fixedStep();
    // Hands the parts' collected contact events to both sides' hooks.
    void deliverContacts();
    // Logs and returns true when `what` is called from inside a frame.
    bool refusedInFrame(const char* what);
    void advanceTimers();
    void flushDestroyed();
    void markDestroy(GameObject& obj);
    void destroyAllNow();
    void buildScene(const std::string& name);
    void partsFrameEnd();
    static uint32_t nextGeneration();
    // The first frame a timer made now may count in: the next one.
    uint64_t nextTimerFrame() const;

    Time time_;
    InputState input_;
    Log log_;
    Random random_;
    Clock clock_;
    std::vector<std::unique_ptr<FramePart>> parts_;  // in registration order

    std::vector<ObjSlot> objects_;
    std::vector<uint32_t> freeObjects_;
    std::vector<uint32_t> order_;  // object slots in creation order (may hold stale slots)
    std::vector<CompSlot> components_;
    std::vector<uint32_t> freeComponents_;
    std::vector<Ref<Component>> updateList_;  // creation order
    std::vector<Ref<Component>> startQueue_;
    std::vector<ObjectRef> destroyQueue_;
    std::vector<ObjectRef> timedDestroy_;
    std::vector<PendingInvoke> invokes_;
    std::vector<RunningRoutine> routines_;
    uint64_t nextOrder_ = 1;
    int building_ = 0;                 // >0 while a scene or template is being built
    std::vector<ObjectRef> built_;     // objects made during the build, awaiting created hooks
    bool tearingDown_ = false;
    bool inFrame_ = false;

    std::vector<std::pair<std::string, SceneBuild>> scenes_;
    std::string sceneName_;
    std::string pendingScene_;
    bool quit_ = false;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
};

// ---------------------------------------------------------------- inline

inline ObjectRef::ObjectRef(const GameObject* obj) {
    if (obj) {
        index_ = obj->slot_;
        gen_ = obj->gen_;
    }
}
inline GameObject* ObjectRef::get() const {
    if (gen_ == 0) return nullptr;
    Engine* e = Engine::current();
    return e ? e->resolve(index_, gen_) : nullptr;
}

template <class T>
Ref<T>::Ref(T* c) {
    if (c) {
        const Component* base = c;
        index_ = base->slot_;
        gen_ = base->gen_;
    }
}
template <class T>
T* Ref<T>::get() const {
    if (gen_ == 0) return nullptr;
    Engine* e = Engine::current();
    Component* c = e ? e->resolveComponent(index_, gen_) : nullptr;
    return static_cast<T*>(c);  // the type was checked when the handle was made
}

inline Transform& Component::transform() const { return owner_->transform(); }
inline Engine& Component::engine() const { return owner_->engine(); }

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
}

template <class T>
T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::findInChildren(bool includeHidden) const {
    for (const ObjectRef& r : children_) {
        GameObject* ch = r.get();
        if (!ch || ch->destroying_) continue;
        if (!includeHidden && !ch->activeSelf_) continue;
        if (T* t = ch->getComponent<T>()) return t;
        if (T* t = ch->findInChildren<T>(includeHidden)) return t;
    }
    return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeHidden) const {
    if (includeHidden || activeInHierarchy())
        if (T* t = getComponent<T>()) return t;
    return findInChildren<T>(includeHidden);
}

template <class T>
T& Engine::addPart(std::unique_ptr<T> part) {
    static_assert(std::is_base_of_v<FramePart, T>);
    T& ref = *part;
    parts_.push_back(std::move(part));
    return ref;
}

template <class T>
T* Engine::findPart() const {
    for (const auto& p : parts_)
        if (auto* t = dynamic_cast<T*>(p.get())) return t;
    return nullptr;
}

template <class F>
void Engine::forEachObject(F&& f) const {
    for (uint32_t slot : order_) {
        const ObjSlot& s = objects_[slot];
        if (s.obj && !s.obj->destroying_) f(*s.obj);
    }
}

template <class T>
T* Engine::findComponent() const {
    for (uint32_t slot : order_) {
        const ObjSlot& s = objects_[slot];
        if (!s.obj || s.obj->destroying_ || !s.obj->activeInHierarchy()) continue;
        if (T* t = s.obj->getComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace eng
