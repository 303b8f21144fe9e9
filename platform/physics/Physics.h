// 2D physics on Box2D 2.4: bodies and circle / box colliders, solid or trigger.
//
// The game moves objects by setting their transforms; before every step the
// physics copies each solid collider's world position into Box2D (triggers
// are shapes of its own, tested after the step). During the step
// it collects begin / stay (once per step for every touching pair) / end
// events and calls no game code; the engine takes them and delivers them to
// the hooks after the step has returned. The physics is a part of the frame
// (FramePart): made and registered with the engine by the first collider,
// stepped after each fixed step's onFixedUpdate hooks. A pair ends when either side is
// destroyed, hidden or loses its collider. A pair is "trigger" when either
// collider is one.
//
// Every pair of colliders can touch, whatever their body kinds: the physics
// chooses Box2D body types so that Box2D reports them.
//
// Depends on: Engine (objects, transforms, frame parts). Offers: collider components,
// stepping, the events of a step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

// How an object moves in the physics world.
//  Static: never moves. Kinematic: moved by the game only. Dynamic: pushed by
//  solid contacts too (its transform is written back after the step).
enum class BodyKind { Static, Kinematic, Dynamic };

// Optional; a collider without a body on its object is static.
class RigidBody2D final : public Component {
public:
    RigidBody2D() { noFrameHooks_ = true; }
    BodyKind kind = BodyKind::Kinematic;
    float gravityScale = 0;  // the game has no gravity
    bool fixedRotation = true;
    Vec2 velocity;           // world units per second, for dynamic bodies
    void onCreate() override;
};

class Collider2D : public Component {
public:
    Collider2D() { noFrameHooks_ = true; }
    bool isTrigger = false;
    Vec2 offset;  // local, in world units before scale
    void onCreate() override;
    void onDestroy() override;
};

class CircleCollider2D final : public Collider2D {
public:
    float radius = 50;  // world units, multiplied by the object's largest |scale|
};

class BoxCollider2D final : public Collider2D {
public:
    Vec2 size{100, 100};  // world units, multiplied by the object's scale
};

class Physics final : public FramePart {
public:
    static constexpr float kUnitsPerMetre = 100.0f;

    // The engine's physics, registered with it on first use.
    static Physics& of(Engine& engine);

    Physics();
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // One fixed step: sync transforms in, step Box2D, write dynamic bodies back,
    // collect begin / stay / end events in creation order of the pairs.
    void step(float dt);
    // The objects are about to be destroyed: their pairs end now (end events
    // collected, to be delivered while both sides still exist) and their
    // bodies go.
    void objectsDestroyed(const std::vector<GameObject*>& objs) override;
    // The events collected since the last call, oldest first. The list stays
    // as it is until the next call, so hooks may run while it is walked.
    const std::vector<ContactEvent>& takeEvents();
    // Forgets every body, pair and undelivered event (scene teardown).
    void reset();

    // As a part of the frame.
    void fixedStep(float dt) override { step(dt); }
    void teardown() override { reset(); }
    const std::vector<ContactEvent>* takeContacts() override { return &takeEvents(); }

    // Objects with a collider that the physics holds.
    size_t bodyCount() const;
    size_t touchingPairCount() const;

private:
    friend class Collider2D;
    friend class RigidBody2D;
    // Colliders join when first shown and leave when destroyed, so a step
    // never has to search the scene for them.
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c);
    void addBody(RigidBody2D& rb);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
