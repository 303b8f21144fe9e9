#include "platform/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <iterator>
#include <cfloat>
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
    if (q.x == 0 && q.y == 0) return q.z == 0 ? 0.0f : 2.0f * portableAtan2(q.z, q.w);
    return q.eulerAngles().z * kDeg2Rad;
}

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float extent(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinExtent) : kMinExtent; }

}  // namespace

struct Physics::Impl final : b2ContactListener {
    enum class Shape : uint8_t { Circle, Box };

    // One collider of an object. A solid one is a fixture of the object's
    // body; a trigger is only its shape, tested by findOverlaps.
    struct Part {
        Collider2D* collider = nullptr;
        Shape shape = Shape::Circle;
        b2Fixture* fixture = nullptr;
        bool built = false;
        // As last built, in metres in the object's frame.
        b2Vec2 centre{0, 0};
        b2Vec2 half{0, 0};  // circle: x is the radius
        bool trigger = false;
        b2CircleShape circle;
        b2PolygonShape box;
        const b2Shape& shapeRef() const {
            return shape == Shape::Circle ? static_cast<const b2Shape&>(circle) : static_cast<const b2Shape&>(box);
        }
    };

    // Every object with at least one collider has one entry; it has a Box2D
    // body when it has a solid collider or moves by its velocity.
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
        bool shown = false;   // as of the last sync
        b2Vec2 placed{0, 0};  // where the last sync put it
        float placedAngle = 0;
        b2Transform xf;       // where it is after the step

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
        // Time of impact is only ever solved for a pair with a bullet or a
        // body that is not dynamic, and every body here is dynamic and none is
        // a bullet: the pass would walk every contact each step for nothing.
        world->SetContinuousPhysics(false);
    }

    Entry& entryOf(b2Fixture* f) { return entries[f->GetBody()->GetUserData().pointer]; }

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

    // Rebuilds the shape when the collider's shape, offset, scale or trigger
    // flag changed; a solid part of an object with a body has a fixture.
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
        if (!p.built || centre != p.centre || half != p.half || c.isTrigger != p.trigger) {
            if (p.fixture) {
                e.body->DestroyFixture(p.fixture);
                p.fixture = nullptr;
            }
            p.built = true;
            p.centre = centre;
            p.half = half;
            p.trigger = c.isTrigger;
            if (p.shape == Shape::Circle) {
                p.circle.m_p = centre;
                p.circle.m_radius = half.x;
            } else {
                p.box.SetAsBox(half.x, half.y, centre, 0);
            }
            e.massDirty = true;
        }
        if (p.trigger || p.fixture || !e.body) return;
        b2FixtureDef def;
        def.shape = &p.shapeRef();
        def.density = 0;  // masses are set per body below
        def.friction = 0;
        def.restitution = 0;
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

    void dropBody(Entry& e) {
        world->DestroyBody(e.body);
        e.body = nullptr;
        for (Part& p : e.parts) p.fixture = nullptr;
    }

    void syncIn() {
        for (uint32_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (!e.obj) continue;
            if (!e.obj->activeInHierarchy()) {
                // Its contacts go with its proxies, its overlaps with it: the pairs end this step.
                e.shown = false;
                if (e.body && e.body->IsEnabled()) e.body->SetEnabled(false);
                continue;
            }
            const bool movable = e.rb && e.rb->kind == BodyKind::Dynamic;
            if (movable != e.movable) {
                e.movable = movable;
                e.massDirty = true;
            }
            if (movable && e.rb->fixedRotation != e.fixedRotation) e.massDirty = true;
            const bool solid = std::any_of(e.parts.begin(), e.parts.end(),
                                           [](const Part& p) { return !p.collider->isTrigger; });
            if ((movable || solid) && !e.body) createBody(i);
            else if (!movable && !solid && e.body) dropBody(e);

            const Transform::Pose pose = e.obj->transform().pose();  // one walk up the parents
            const Vec3 pos = pose.position;
            const Vec3 scale = pose.scale;
            for (Part& p : e.parts) syncPart(e, p, scale);
            b2Vec2 at(pos.x * kToMetres, pos.y * kToMetres);
            float angle = angleOf(pose.rotation);
            if (!finite(at) || !std::isfinite(angle)) {
                at = e.body ? e.body->GetPosition() : e.placed;
                angle = e.body ? e.body->GetAngle() : e.placedAngle;
            }
            if (angle != e.placedAngle || !e.shown) e.xf.q.Set(angle);  // sin and cos only on a turn
            e.xf.p = at;
            e.placed = at;
            e.placedAngle = angle;
            e.z = pos.z;
            e.shown = true;
            if (!e.body) continue;
            b2Body& body = *e.body;
            if (e.massDirty) syncMass(e);
            // Kinematic and static bodies also come back here after a push.
            if (at != body.GetPosition() || angle != body.GetAngle()) body.SetTransform(at, angle);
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
            if (!e.obj || !e.body || !e.body->IsEnabled()) continue;
            e.xf = e.body->GetTransform();  // a fixed body may have been nudged too
            if (!e.movable) continue;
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

    // Trigger pairs are found after each step on a grid of our own, not
    // through Box2D: a sensor contact would be kept, visited and tested in
    // every step by the collide, island and time-of-impact passes, and a
    // broadphase query per trigger walks much of the tree in a crowd.
    // Each part is filed under the cell of its centre, solids and triggers
    // apart; a trigger looks at the cells its box reaches, widened by the
    // largest half size filed there. Parts too big for that are tested
    // against every part.
    static constexpr float kMinCell = 0.25f;  // metres
    static constexpr float kBigHalf = 2.0f;  // metres; a larger part is tested against all
    static constexpr float kFar = 1e6f;      // metres; so is one farther out, keeping the grid's sums finite

    struct Item {
        b2AABB box;
        const Entry* entry;
        const b2Shape* shape;
        const b2Transform* xf;
        b2Vec2 centre;  // of a circle, in the world
        float radius;   // of a circle; 0 for a box
        bool trigger;
    };

    // A grid of items by the cell of their centre, as a counting sort.
    struct Grid {
        std::vector<uint32_t> start;  // per cell, into `items`; one more at the end
        std::vector<uint32_t> items;
        b2Vec2 reach{0, 0};           // the largest half size filed
    };

    void fileItems(Grid& g, const std::vector<uint32_t>& which) {
        const size_t cells = size_t(gridW) * size_t(gridH);
        g.start.assign(cells + 1, 0);
        g.items.resize(which.size());
        g.reach.SetZero();
        cellOfItem.resize(items.size());
        for (uint32_t i : which) {
            const Item& it = items[i];
            const b2Vec2 c = 0.5f * (it.box.lowerBound + it.box.upperBound);
            g.reach = b2Max(g.reach, 0.5f * (it.box.upperBound - it.box.lowerBound));
            const uint32_t cell = uint32_t(cellIndex(c.y, gridY, gridH)) * gridW + uint32_t(cellIndex(c.x, gridX, gridW));
            cellOfItem[i] = cell;
            ++g.start[cell + 1];
        }
        for (size_t k = 1; k <= cells; ++k) g.start[k] += g.start[k - 1];
        fill.assign(g.start.begin(), g.start.end() - 1);
        for (uint32_t i : which) g.items[fill[cellOfItem[i]]++] = i;
    }

    int32_t cellIndex(float v, float origin, int32_t n) const {
        const float k = std::floor((v - origin) / cellSize);
        if (!(k > 0)) return 0;
        return k >= float(n - 1) ? n - 1 : int32_t(k);
    }

    // Every item of the grid whose box may meet `box`; `fn(index)`.
    template <class F>
    void around(const Grid& g, const b2AABB& box, F&& fn) const {
        const int32_t x0 = cellIndex(box.lowerBound.x - g.reach.x, gridX, gridW);
        const int32_t x1 = cellIndex(box.upperBound.x + g.reach.x, gridX, gridW);
        const int32_t y0 = cellIndex(box.lowerBound.y - g.reach.y, gridY, gridH);
        const int32_t y1 = cellIndex(box.upperBound.y + g.reach.y, gridY, gridH);
        for (int32_t y = y0; y <= y1; ++y) {
            const uint32_t row = uint32_t(y) * uint32_t(gridW);
            for (uint32_t k = g.start[row + uint32_t(x0)], end = g.start[row + uint32_t(x1) + 1]; k < end; ++k)
                fn(g.items[k]);
        }
    }

    static bool boxesMeet(const Item& a, const Item& b) {
        // One branch for the four sides: the answer is a coin toss in a crowd.
        return (a.box.upperBound.x >= b.box.lowerBound.x) & (b.box.upperBound.x >= a.box.lowerBound.x) &
               (a.box.upperBound.y >= b.box.lowerBound.y) & (b.box.upperBound.y >= a.box.lowerBound.y);
    }

    // Exact for two circles, the boxes otherwise; both worked out, so no branch.
    static bool mayMeet(const Item& a, const Item& b) {
        const b2Vec2 d = b.centre - a.centre;
        const float r = a.radius + b.radius;
        const bool circles = (a.radius > 0) & (b.radius > 0);
        return (circles & (d.LengthSquared() < r * r)) | (!circles & boxesMeet(a, b));
    }

    void testPair(const Item& a, const Item& b) {
        if (a.entry == b.entry || !boxesMeet(a, b)) return;
        testShapes(a, b);
    }

    void testShapes(const Item& a, const Item& b) {
        bool hit;
        if (a.radius > 0 && b.radius > 0) {
            const b2Vec2 d = b.centre - a.centre;
            const float r = a.radius + b.radius;
            hit = d.LengthSquared() < r * r;
        } else {
            hit = b2TestOverlap(a.shape, 0, b.shape, 0, *a.xf, *b.xf);
        }
        if (hit) overlaps.push_back(pairOf(*a.entry, *b.entry, true));
    }

    void findOverlaps() {
        overlaps.clear();
        items.clear();
        solids.clear();
        triggers.clear();
        bigItems.clear();
        b2Vec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
        for (const Entry& e : entries) {
            if (!e.obj || !e.shown) continue;
            for (const Part& p : e.parts) {
                if (!p.built) continue;
                Item it;
                it.shape = &p.shapeRef();
                it.shape->ComputeAABB(&it.box, e.xf, 0);
                // A hair of room: the exact test decides.
                const b2Vec2 room(1e-4f, 1e-4f);
                it.box.lowerBound -= room;
                it.box.upperBound += room;
                it.entry = &e;
                it.xf = &e.xf;
                const bool circle = it.shape->m_type == b2Shape::e_circle;
                it.centre = circle ? b2Mul(e.xf, p.circle.m_p) : b2Vec2(0, 0);
                it.radius = circle ? p.circle.m_radius : 0.0f;
                it.trigger = p.trigger;
                const uint32_t i = uint32_t(items.size());
                items.push_back(it);
                const b2Vec2 size = it.box.upperBound - it.box.lowerBound;
                const b2Vec2 c = 0.5f * (it.box.lowerBound + it.box.upperBound);
                // NaN goes this way too.
                if (!(size.x <= 2 * kBigHalf && size.y <= 2 * kBigHalf && std::fabs(c.x) <= kFar &&
                      std::fabs(c.y) <= kFar)) {
                    bigItems.push_back(i);
                    continue;
                }
                (p.trigger ? triggers : solids).push_back(i);
                lo = b2Min(lo, c);
                hi = b2Max(hi, c);
            }
        }
        if (!triggers.empty()) {
            // Cells of at least kMinCell, no more of them than about four per part.
            const b2Vec2 span = hi - lo;
            const float most = std::max(64.0f, 4.0f * float(solids.size() + triggers.size()));
            cellSize = std::max(kMinCell, std::sqrt(std::max(span.x, 0.0f) * std::max(span.y, 0.0f) / most));
            while (std::floor(span.x / cellSize + 1) * std::floor(span.y / cellSize + 1) > most) cellSize *= 1.25f;
            gridX = lo.x;
            gridY = lo.y;
            gridW = int32_t(span.x / cellSize) + 1;
            gridH = int32_t(span.y / cellSize) + 1;
            fileItems(solidGrid, solids);
            fileItems(triggerGrid, triggers);
            candidates.resize(items.size());
            for (uint32_t t : triggers) {
                const Item& a = items[t];
                // The parts that may meet a, gathered without a branch each,
                // then tested. Each item comes once, so they fit.
                uint32_t n = 0;
                auto gather = [&](uint32_t k) {
                    candidates[n] = k;
                    n += uint32_t(mayMeet(a, items[k]) & (items[k].entry != a.entry));
                };
                around(solidGrid, a.box, gather);
                // Two triggers meet once, from the one listed first.
                around(triggerGrid, a.box, [&](uint32_t u) {
                    candidates[n] = u;
                    n += uint32_t((u > t) & mayMeet(a, items[u]) & (items[u].entry != a.entry));
                });
                for (uint32_t k = 0; k < n; ++k) testShapes(a, items[candidates[k]]);
            }
        }
        for (size_t k = 0; k < bigItems.size(); ++k) {
            const uint32_t b = bigItems[k];
            for (uint32_t i = 0; i < items.size(); ++i) {
                if (i == b || (!items[i].trigger && !items[b].trigger)) continue;
                // Two big ones meet once, from the one listed first.
                if (std::find(bigItems.begin(), bigItems.begin() + ptrdiff_t(k + 1), i) != bigItems.begin() + ptrdiff_t(k + 1))
                    continue;
                testPair(items[b], items[i]);
            }
        }
        sortPairs(overlaps);
        overlaps.erase(std::unique(overlaps.begin(), overlaps.end(),
                                   [](const Pair& x, const Pair& y) { return x.sameAs(y); }),
                       overlaps.end());
    }

    // Sorts trigger pairs by their creation orders. A radix sort on the
    // orders' offsets from the oldest: a comparison sort of a thousand
    // pairs mispredicts its way through a good part of a frame.
    void sortPairs(std::vector<Pair>& v) {
        if (v.size() < 64) {
            std::sort(v.begin(), v.end());
            return;
        }
        uint64_t lo = UINT64_MAX, hi = 0;
        for (const Pair& p : v) {
            lo = std::min(lo, p.a);
            hi = std::max(hi, p.b);
        }
        if (hi - lo >= (uint64_t(1) << 32) || uint64_t(v.size()) >= (uint64_t(1) << 32)) {
            std::sort(v.begin(), v.end());
            return;
        }
        int bits = 0;
        while (bits < 32 && ((hi - lo) >> bits) != 0) ++bits;
        keys.resize(v.size());
        keysOut.resize(v.size());
        // a's offset above b's: the key orders as the pair does.
        for (size_t i = 0; i < v.size(); ++i) keys[i] = {((v[i].a - lo) << bits) | (v[i].b - lo), uint32_t(i)};
        for (int at = 0; at < 2 * bits; at += 8) {
            uint32_t count[257] = {};
            for (const SortKey& k : keys) ++count[((k.key >> at) & 255) + 1];
            for (int d = 1; d <= 256; ++d) count[d] += count[d - 1];
            for (const SortKey& k : keys) keysOut[count[(k.key >> at) & 255]++] = k;
            keys.swap(keysOut);
        }
        sorting.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) sorting[i] = v[keys[i].index];
        v.swap(sorting);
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
        // The ending pairs keep their order, as do the rest.
        size_t w = 0;
        for (size_t r = 0; r < pairs.size(); ++r) {
            if (isGone(pairs[r].a) || isGone(pairs[r].b)) emit(pairs[r], ContactEvent::Kind::End);
            else pairs[w++] = pairs[r];
        }
        pairs.resize(w);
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
    // findOverlaps' working sets, kept to spare allocations.
    std::vector<Item> items;  // every shown part
    std::vector<uint32_t> solids, triggers, bigItems, candidates;
    std::vector<uint32_t> cellOfItem, fill;
    Grid solidGrid, triggerGrid;
    float cellSize = kMinCell, gridX = 0, gridY = 0;
    int32_t gridW = 1, gridH = 1;
    struct SortKey {
        uint64_t key;
        uint32_t index;
    };
    std::vector<SortKey> keys, keysOut;
    std::vector<Pair> sorting;
    std::vector<ContactEvent> events;      // collected, not yet taken
    std::vector<ContactEvent> delivering;  // the last taken, being walked by the engine
};

// ---------------------------------------------------------------- components

void Collider2D::onCreate() { Physics::of(engine()).addCollider(*this); }
void Collider2D::onDestroy() { Physics::of(engine()).removeCollider(*this); }
void RigidBody2D::onCreate() { Physics::of(engine()).addBody(*this); }

// ---------------------------------------------------------------- physics

Physics& Physics::of(Engine& engine) {
    if (Physics* p = engine.findPart<Physics>()) return *p;
    return engine.addPart(std::make_unique<Physics>());
}

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::step(float dt) { impl_->step(dt); }
void Physics::objectsDestroyed(const std::vector<GameObject*>& objs) { impl_->objectsDestroyed(objs); }
const std::vector<ContactEvent>& Physics::takeEvents() { return impl_->takeEvents(); }
void Physics::reset() { impl_->reset(); }

size_t Physics::bodyCount() const { return impl_->byObject.size(); }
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
