// 2D physics on Box2D 2.4: bodies and circle / box colliders, solid or trigger.
//
// The game moves objects by setting their transforms; before every step the
// physics copies each collider's world position into Box2D. After the step it
// reports begin / stay (once per step for every touching pair) / end through
// Engine::dispatchContact. A pair ends when either side is destroyed, hidden
// or loses its collider. A pair is "trigger" when either collider is one.
//
// Every pair of colliders can touch, whatever their body kinds: the physics
// chooses Box2D body types so that Box2D reports them.
//
// Depends on: Engine (objects, time). Offers: collider components, stepping.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

// How an object moves in the physics world.
//  Static: never moves. Kinematic: moved by the game only. Dynamic: pushed by
//  solid contacts too (its transform is written back after the step).
enum class BodyKind { Static, Kinematic, Dynamic };

// Optional; a collider without a body on its object is static.
class RigidBody2D : public Component {
public:
    BodyKind kind = BodyKind::Kinematic;
    float gravityScale = 0;  // the game has no gravity
    bool fixedRotation = true;
    Vec2 velocity;           // world units per second, for dynamic bodies
    void onCreate() override;
};

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset;  // local, in world units before scale
    void onCreate() override;
    void onDestroy() override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 50;  // world units, multiplied by the object's largest |scale|
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{100, 100};  // world units, multiplied by the object's scale
};

class Physics {
public:
    static constexpr float kUnitsPerMetre = 100.0f;

    explicit Physics(Engine& engine);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // One fixed step: sync transforms in, step Box2D, write dynamic bodies back,
    // dispatch begin / stay / end events.
    void step(float dt);
    // The objects are about to be destroyed: their pairs end now (end events
    // dispatched to both sides while both still exist) and their bodies go.
    void objectsDestroyed(const std::vector<GameObject*>& objs);
    // Forgets every body and pair without events (scene teardown).
    void reset();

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
