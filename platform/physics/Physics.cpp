#include "platform/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <unordered_map>

namespace eng {

namespace {

constexpr float kToMetres = 1.0f / Physics::kUnitsPerMetre;
constexpr float kToUnits = Physics::kUnitsPerMetre;
// Smaller shapes degenerate in Box2D (its slop is 0.005 m).
constexpr float kMinExtent = 0.005f;
// Static and kinematic objects are Box2D dynamic bodies so that every pair
// gets a contact; this mass makes them immovable for the game's dynamic
// bodies (which weigh about their area in square metres), and whatever they
// still drift is undone when the next step puts them back on their transform.
constexpr float kImmovableMass = 1e6f;
constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;

// The angle about z, in radians. The game only turns objects about z.
float angleOf(Quat q) {
    if (q.x == 0 && q.y == 0) return q.z == 0 ? 0.0f : 2.0f * std::atan2(q.z, q.w);
    return q.eulerAngles().z * kDeg2Rad;
}

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float extent(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinExtent) : kMinExtent; }

}  // namespace

struct Physics::Impl final : b2ContactListener, b2QueryCallback {
    enum class Shape : uint8_t { Circle, Box };

    // One collider of an object: a fixture of the object's body.
    struct Part {
        Collider2D* collider = nullptr;
        Shape shape = Shape::Circle;
        b2Fixture* fixture = nullptr;
        // As last built, in metres in the body's frame.
        b2Vec2 centre{0, 0};
        b2Vec2 half{0, 0};  // circle: x is the radius
        bool trigger = false;
    };

    // Every object with at least one collider has one entry and one body.
    struct Entry {
        GameObject* obj = nullptr;  // null: a free slot
        ObjectRef ref;
        uint64_t order = 0;
        RigidBody2D* rb = nullptr;  // on the same object, so it lives as long
        std::vector<Part> parts;
        b2Body* body = nullptr;
        bool movable = false;  // the game's Dynamic kind
        bool fixedRotation = true;
        bool massDirty = true;
        bool hasTrigger = false;
        b2Vec2 placed{0, 0};  // where the last sync put the body
        float placedAngle = 0;
        float z = 0;
    };

    // Two objects touching through one or more fixture pairs.
    struct Pair {
        uint64_t a, b;  // creation orders, a < b
        bool trigger;
        int touching;  // fixture contacts touching now
        ObjectRef ra, rb;
        bool operator<(const Pair& o) const {
            if (a != o.a) return a < o.a;
            if (b != o.b) return b < o.b;
            return trigger < o.trigger;
        }
        bool sameAs(const Pair& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
    };

    Impl() { makeWorld(); }

    void makeWorld() {
        world = std::make_unique<b2World>(b2Vec2(0, 0));
        world->SetContactListener(this);
        world->SetAllowSleeping(false);  // the game moves bodies behind Box2D's back
    }

    Entry& entryOf(b2Fixture* f) { return entries[f->GetBody()->GetUserData().pointer]; }

    static bool isTrigger(b2Fixture* f) { return f->GetUserData().pointer != 0; }

    static Pair pairOf(const Entry& a, const Entry& b, bool trigger) {
        if (a.order < b.order) return {a.order, b.order, trigger, 1, a.ref, b.ref};
        return {b.order, a.order, trigger, 1, b.ref, a.ref};
    }

    // Solid pairs come from Box2D's contacts; the callbacks below run inside
    // Box2D (Step, or a body or fixture being destroyed): they only count,
    // and call no game code.

    // Two bodies the game does not let the physics move touch but never push.
    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        if (!entryOf(contact->GetFixtureA()).movable && !entryOf(contact->GetFixtureB()).movable)
            contact->SetEnabled(false);
    }

    Pair keyOf(b2Contact* c) { return pairOf(entryOf(c->GetFixtureA()), entryOf(c->GetFixtureB()), false); }

    Pair* findPair(const Pair& key) {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key);
        return it != pairs.end() && it->sameAs(key) ? &*it : nullptr;
    }

    void BeginContact(b2Contact* c) override {
        Pair key = keyOf(c);
        if (Pair* p = findPair(key)) {
            ++p->touching;
            return;
        }
        fresh.push_back(key);  // repeats are summed when the step's events go out
    }

    void EndContact(b2Contact* c) override {
        Pair key = keyOf(c);
        if (Pair* p = findPair(key)) {
            --p->touching;
            return;
        }
        for (Pair& f : fresh)
            if (f.sameAs(key) && f.touching > 0) {
                --f.touching;
                return;
            }
        // A pair already ended by objectsDestroyed.
    }

    Entry* find(const GameObject& o) {
        auto it = byObject.find(&o);
        return it == byObject.end() ? nullptr : &entries[it->second];
    }

    void add(Collider2D& c) {
        Shape shape;
        if (dynamic_cast<CircleCollider2D*>(&c)) shape = Shape::Circle;
        else if (dynamic_cast<BoxCollider2D*>(&c)) shape = Shape::Box;
        else return;  // a bare Collider2D has no shape
        GameObject& o = c.gameObject();
        Entry* e = find(o);
        if (!e) {
            uint32_t slot;
            if (!freeSlots.empty()) {
                slot = freeSlots.back();
                freeSlots.pop_back();
            } else {
                slot = static_cast<uint32_t>(entries.size());
                entries.emplace_back();
            }
            e = &entries[slot];
            e->obj = &o;
            e->ref = ObjectRef(&o);
            e->order = o.creationOrder();
            e->rb = o.getComponent<RigidBody2D>();
            byObject.emplace(&o, slot);
        }
        Part p;
        p.collider = &c;
        p.shape = shape;
        e->parts.push_back(p);
        e->massDirty = true;
    }

    void remove(Collider2D& c) {
        auto it = byObject.find(&c.gameObject());
        if (it == byObject.end()) return;
        Entry& e = entries[it->second];
        auto part = std::find_if(e.parts.begin(), e.parts.end(), [&](const Part& p) { return p.collider == &c; });
        if (part == e.parts.end()) return;
        if (part->fixture) e.body->DestroyFixture(part->fixture);
        e.parts.erase(part);
        e.massDirty = true;
        // Its pairs end at the next step (if the objects still exist then).
        if (e.parts.empty()) freeEntry(it->second);
    }

    void freeEntry(uint32_t slot) {
        Entry& e = entries[slot];
        if (e.body) world->DestroyBody(e.body);
        byObject.erase(e.obj);
        e = Entry{};
        freeSlots.push_back(slot);
    }

    // Builds or rebuilds the fixture when the collider's shape, offset, scale
    // or trigger flag changed.
    void syncPart(Entry& e, Part& p, Vec3 scale) {
        const Collider2D& c = *p.collider;
        b2Vec2 centre(c.offset.x * scale.x * kToMetres, c.offset.y * scale.y * kToMetres);
        if (!finite(centre)) centre.SetZero();
        b2Vec2 half;
        if (p.shape == Shape::Circle) {
            float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
            half.Set(extent(static_cast<const CircleCollider2D&>(c).radius * s * kToMetres), 0);
        } else {
            Vec2 size = static_cast<const BoxCollider2D&>(c).size;
            half.Set(extent(size.x * scale.x * 0.5f * kToMetres), extent(size.y * scale.y * 0.5f * kToMetres));
        }
        if (p.fixture && centre == p.centre && half == p.half && c.isTrigger == p.trigger) return;
        if (p.fixture) e.body->DestroyFixture(p.fixture);
        p.centre = centre;
        p.half = half;
        p.trigger = c.isTrigger;
        b2CircleShape circle;
        b2PolygonShape box;
        b2FixtureDef def;
        if (p.shape == Shape::Circle) {
            circle.m_p = centre;
            circle.m_radius = half.x;
            def.shape = &circle;
        } else {
            box.SetAsBox(half.x, half.y, centre, 0);
            def.shape = &box;
        }
        def.density = 0;  // masses are set per body below
        def.friction = 0;
        def.restitution = 0;
        def.userData.pointer = p.trigger ? 1 : 0;
        // Triggers make no Box2D contacts (see findOverlaps); their proxies
        // only serve the queries.
        if (p.trigger) def.filter.maskBits = 0;
        p.fixture = e.body->CreateFixture(&def);
        e.massDirty = true;
    }

    void syncMass(Entry& e) {
        e.massDirty = false;
        bool fixed = !e.movable || !e.rb || e.rb->fixedRotation;
        if (fixed != e.body->IsFixedRotation()) e.body->SetFixedRotation(fixed);
        e.fixedRotation = fixed;
        b2MassData m;
        m.center.SetZero();
        float area = 0, reach = 0;
        for (const Part& p : e.parts) {
            if (p.trigger) continue;
            if (p.shape == Shape::Circle) area += b2_pi * p.half.x * p.half.x;
            else area += 4 * p.half.x * p.half.y;
            reach = std::max(reach, p.centre.Length() + p.half.Length());
        }
        m.mass = e.movable ? std::max(area, 1e-4f) : kImmovableMass;
        m.I = 0.5f * m.mass * std::max(reach * reach, 1e-6f);
        e.body->SetMassData(&m);
    }

    void createBody(uint32_t slot) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.fixedRotation = true;
        def.allowSleep = false;
        def.gravityScale = 0;
        def.enabled = false;  // enabled by the sync once shaped and placed
        def.userData.pointer = slot;
        entries[slot].body = world->CreateBody(&def);
        entries[slot].massDirty = true;
    }

    void syncIn() {
        for (uint32_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (!e.obj) continue;
            const bool active = e.obj->activeInHierarchy();
            if (!e.body) {
                if (!active) continue;
                createBody(i);
            }
            b2Body& body = *e.body;
            if (!active) {
                // Its contacts go with its proxies: the pairs end this step.
                if (body.IsEnabled()) body.SetEnabled(false);
                continue;
            }
            const bool movable = e.rb && e.rb->kind == BodyKind::Dynamic;
            if (movable != e.movable) {
                e.movable = movable;
                e.massDirty = true;
            }
            if (movable && e.rb->fixedRotation != e.fixedRotation) e.massDirty = true;

            const Transform& t = e.obj->transform();
            const Vec3 pos = t.position();
            const Vec3 scale = t.lossyScale();
            e.hasTrigger = false;
            for (Part& p : e.parts) {
                syncPart(e, p, scale);
                e.hasTrigger |= p.trigger;
            }
            if (e.massDirty) syncMass(e);

            b2Vec2 at(pos.x * kToMetres, pos.y * kToMetres);
            float angle = angleOf(t.rotation());
            if (!finite(at) || !std::isfinite(angle)) {
                at = body.GetPosition();
                angle = body.GetAngle();
            }
            // Kinematic and static bodies also come back here after a push.
            if (at != body.GetPosition() || angle != body.GetAngle()) body.SetTransform(at, angle);
            e.placed = at;
            e.placedAngle = angle;
            e.z = pos.z;
            if (movable) {
                body.SetLinearVelocity(b2Vec2(e.rb->velocity.x * kToMetres, e.rb->velocity.y * kToMetres));
            } else {
                body.SetLinearVelocity(b2Vec2(0, 0));
                body.SetAngularVelocity(0);
            }
            if (!body.IsEnabled()) body.SetEnabled(true);
        }
    }

    void writeBack() {
        for (Entry& e : entries) {
            if (!e.obj || !e.movable || !e.body || !e.body->IsEnabled()) continue;
            const b2Body& body = *e.body;
            // Untouched bodies keep their transform bit for bit.
            b2Vec2 p = body.GetPosition();
            if (p != e.placed) e.obj->transform().setPosition({p.x * kToUnits, p.y * kToUnits, e.z});
            if (!e.fixedRotation && body.GetAngle() != e.placedAngle)
                e.obj->transform().setRotation(Quat::angleZ(body.GetAngle() * kRad2Deg));
            b2Vec2 v = body.GetLinearVelocity();
            e.rb->velocity = {v.x * kToUnits, v.y * kToUnits};
        }
    }

    void emit(const Pair& p, ContactEvent::Kind kind) { events.push_back({p.ra, p.rb, p.trigger, kind}); }

    // Trigger pairs are found by asking the broadphase after each step, not
    // through Box2D contacts: a sensor contact would be kept, visited and
    // tested in every step by the collide, island and time-of-impact passes
    // alike, which costs several times more in a crowd.
    void findOverlaps() {
        overlaps.clear();
        for (Entry& e : entries) {
            if (!e.hasTrigger || !e.body || !e.body->IsEnabled()) continue;
            for (Part& p : e.parts) {
                if (!p.trigger || !p.fixture) continue;
                querying = p.fixture;
                queryingEntry = &e;
                world->QueryAABB(this, p.fixture->GetAABB(0));
            }
        }
        std::sort(overlaps.begin(), overlaps.end());
        overlaps.erase(std::unique(overlaps.begin(), overlaps.end(),
                                   [](const Pair& x, const Pair& y) { return x.sameAs(y); }),
                       overlaps.end());
    }

    bool ReportFixture(b2Fixture* other) override {
        b2Body* ob = other->GetBody();
        if (ob == querying->GetBody()) return true;
        const Entry& oe = entries[ob->GetUserData().pointer];
        // Of two triggers, the one made first reports the pair.
        if (isTrigger(other) && oe.order < queryingEntry->order) return true;
        const b2Shape* sa = querying->GetShape();
        const b2Shape* sb = other->GetShape();
        const b2Transform& xa = querying->GetBody()->GetTransform();
        const b2Transform& xb = ob->GetTransform();
        bool hit;
        if (sa->m_type == b2Shape::e_circle && sb->m_type == b2Shape::e_circle) {
            b2Vec2 d = b2Mul(xb, static_cast<const b2CircleShape*>(sb)->m_p) -
                       b2Mul(xa, static_cast<const b2CircleShape*>(sa)->m_p);
            float r = sa->m_radius + sb->m_radius;
            hit = d.LengthSquared() < r * r;
        } else {
            hit = b2TestOverlap(sa, 0, sb, 0, xa, xb);
        }
        if (hit) overlaps.push_back(pairOf(*queryingEntry, oe, true));
        return true;
    }

    void step(float dt) {
        syncIn();
        world->Step(dt, kVelocityIterations, kPositionIterations);
        writeBack();
        findOverlaps();

        // Solid pairs that began since the last step, in order, repeats summed.
        std::sort(fresh.begin(), fresh.end());
        size_t w = 0;
        for (size_t r = 0; r < fresh.size(); ++r) {
            if (w > 0 && fresh[w - 1].sameAs(fresh[r])) fresh[w - 1].touching += fresh[r].touching;
            else fresh[w++] = fresh[r];
        }
        fresh.resize(w);
        // With this step's trigger pairs: everything touching now that may be new.
        now.clear();
        std::merge(fresh.begin(), fresh.end(), overlaps.begin(), overlaps.end(), std::back_inserter(now));

        // One walk in creation order over the pairs of the last step and
        // those of this one: each gets its Begin, Stay or End.
        next.clear();
        next.reserve(pairs.size() + now.size());
        size_t i = 0, j = 0;
        while (i < pairs.size() || j < now.size()) {
            ContactEvent::Kind kind;
            Pair p;
            if (i < pairs.size() && j < now.size() && pairs[i].sameAs(now[j])) {
                p = pairs[i++];
                if (!p.trigger) p.touching += now[j].touching;  // not expected: fresh solids are new
                ++j;
                kind = p.touching > 0 ? ContactEvent::Kind::Stay : ContactEvent::Kind::End;
            } else if (j == now.size() || (i < pairs.size() && pairs[i] < now[j])) {
                p = pairs[i++];
                // A trigger pair missing from this step's overlaps has ended.
                kind = !p.trigger && p.touching > 0 ? ContactEvent::Kind::Stay : ContactEvent::Kind::End;
            } else {
                p = now[j++];
                if (p.touching <= 0) continue;  // began and ended between two steps
                kind = ContactEvent::Kind::Begin;
            }
            if (kind != ContactEvent::Kind::End) next.push_back(p);
            emit(p, kind);
        }
        std::swap(pairs, next);
        fresh.clear();
    }

    void objectsDestroyed(const std::vector<GameObject*>& objs) {
        std::vector<uint64_t> gone;
        gone.reserve(objs.size());
        for (const GameObject* o : objs) gone.push_back(o->creationOrder());
        std::sort(gone.begin(), gone.end());
        auto isGone = [&](uint64_t order) { return std::binary_search(gone.begin(), gone.end(), order); };
        std::vector<Pair> ending;
        auto keep = std::stable_partition(pairs.begin(), pairs.end(),
                                          [&](const Pair& p) { return !isGone(p.a) && !isGone(p.b); });
        ending.assign(keep, pairs.end());
        pairs.erase(keep, pairs.end());
        for (const Pair& p : ending) emit(p, ContactEvent::Kind::End);
        for (const GameObject* o : objs)
            if (auto it = byObject.find(o); it != byObject.end()) freeEntry(it->second);
    }

    const std::vector<ContactEvent>& takeEvents() {
        delivering.clear();
        std::swap(delivering, events);
        return delivering;
    }

    void reset() {
        events.clear();
        delivering.clear();
        for (Entry& e : entries) {
            e.body = nullptr;
            for (Part& p : e.parts) p.fixture = nullptr;
            e.massDirty = true;
        }
        pairs.clear();
        fresh.clear();
        overlaps.clear();
        now.clear();
        next.clear();
        makeWorld();
    }

    std::unique_ptr<b2World> world;
    std::vector<Entry> entries;
    std::vector<uint32_t> freeSlots;
    std::unordered_map<const GameObject*, uint32_t> byObject;  // lookups only, never walked
    std::vector<Pair> pairs;  // touching at the last step, sorted by creation order
    std::vector<Pair> fresh;     // solid pairs begun since then
    std::vector<Pair> overlaps;  // trigger pairs overlapping in this step
    std::vector<Pair> now;       // fresh and overlaps, merged
    std::vector<Pair> next;      // being built while a step's events go out
    b2Fixture* querying = nullptr;  // the trigger whose overlaps are being collected
    const Entry* queryingEntry = nullptr;
    std::vector<ContactEvent> events;      // collected, not yet taken
    std::vector<ContactEvent> delivering;  // the last taken, being walked by the engine
};

// ---------------------------------------------------------------- components

void Collider2D::onCreate() { engine().physics().addCollider(*this); }
void Collider2D::onDestroy() { engine().physics().removeCollider(*this); }
void RigidBody2D::onCreate() { engine().physics().addBody(*this); }

// ---------------------------------------------------------------- physics

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::step(float dt) { impl_->step(dt); }
void Physics::objectsDestroyed(const std::vector<GameObject*>& objs) { impl_->objectsDestroyed(objs); }
const std::vector<ContactEvent>& Physics::takeEvents() { return impl_->takeEvents(); }
void Physics::reset() { impl_->reset(); }

size_t Physics::bodyCount() const { return static_cast<size_t>(impl_->world->GetBodyCount()); }
size_t Physics::touchingPairCount() const { return impl_->pairs.size(); }

void Physics::addCollider(Collider2D& c) { impl_->add(c); }
void Physics::removeCollider(Collider2D& c) { impl_->remove(c); }
void Physics::addBody(RigidBody2D& rb) {
    if (Impl::Entry* e = impl_->find(rb.gameObject()); e && !e->rb) {
        e->rb = &rb;
        e->massDirty = true;
    }
}

}  // namespace eng
