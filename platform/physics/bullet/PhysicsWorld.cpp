// The physics world: its Bullet objects, and components joining and leaving it.
#include "platform/physics/bullet/PhysicsWorld.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/PhysicsWorldDetail.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

using namespace physics_detail;

namespace {

// Bullet allocates through these, so the benchmark can check that steady stepping does not.
std::atomic<uint64_t> g_bulletAllocations{0};
void* CountingAlloc(size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountingFree(void* block) {
    std::free(block);
}

bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectInfo* ia = InfoOf(a);
    const ObjectInfo* ib = InfoOf(b);
    if (!ia || !ib)
        return false;
    if (ia->body && ia->body == ib->body) // a body never meets itself
        return false;
    if (!ia->body && !ib->body) // nothing happens between two static colliders
        return false;
    // Solids that no contact can move (static or kinematic on both sides) call nothing either: a
    // ghost car on its road would otherwise cost a mesh contact test every step.
    auto immovable = [](const ObjectInfo* i) {
        return i->kind == ObjectKind::Static || (i->kind == ObjectKind::Body && i->body->isKinematic);
    };
    if (immovable(ia) && immovable(ib))
        return false;
    return (ia->collideMask & ib->layerBits) != 0 && (ib->collideMask & ia->layerBits) != 0;
}

// The layer matrix, applied when the broadphase first sees two objects overlap.
class LayerFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                           static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// Bullet skips pairs whose objects are all static or kinematic; trigger followers are
// kinematic and must still meet static colliders, so the filter above decides alone.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return PairAllowed(a, b);
    }
};

} // namespace

// ------------------------------------------------------------------------- life

PhysicsWorld::PhysicsWorld() {
    static const bool counting = (btAlignedAllocSetCustom(&CountingAlloc, &CountingFree), true);
    (void)counting;
    // Bullet's default pools hold 4096 manifolds and 4096 algorithms (about 4 MB) up front; a race
    // has a car, its debris and a few triggers in contact at a time. Past the pools Bullet takes
    // from the heap, so a bigger scene still works.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    m_config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m_dispatcher = std::make_unique<Dispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(),
                                                        m_solver.get(), m_config.get());
    m_world->setForceUpdateAllAabbs(false);
    m_filter = std::make_unique<LayerFilter>();
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    m_gravity = ToBt(Physics::gravity);
    m_world->setGravity(m_gravity);
    s_current = this;
    // Trigger bookkeeping in kept lists, sized past what a race touches at once, so that a pick-up
    // is not the step that grows them.
    constexpr size_t kTouches = 64;
    m_touching.reserve(kTouches);
    m_prevTouching.reserve(kTouches);
    m_events.reserve(kTouches);
    m_enters.reserve(kTouches);
    m_callTargets.reserve(kTouches);
    m_tyreContacts.reserve(16);

    // Components that were enabled before the module was added join now.
    if (Engine* engine = Engine::Current())
        engine->ForEachComponent([this](Component* c) {
            if (c->isDestroying() || !c->isActiveAndEnabled())
                return;
            if (auto* rb = dynamic_cast<Rigidbody*>(c))
                AddBody(*rb);
            else if (auto* col = dynamic_cast<Collider*>(c))
                AddCollider(*col);
            else if (auto* wheel = dynamic_cast<RaycastWheel*>(c))
                AddWheel(*wheel);
        });
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& c : m_colliders) {
        RemoveObject(*c);
        c->collider->m_state = nullptr;
    }
    for (auto& b : m_bodies) {
        if (b->inWorld)
            m_world->removeRigidBody(b->body.get());
        b->rigidbody->m_velocity = FromBt(b->body->getLinearVelocity());
        b->rigidbody->m_angularVelocity = FromBt(b->body->getAngularVelocity());
        b->rigidbody->m_state = nullptr;
    }
    for (auto& w : m_wheels)
        w->wheel->m_state = nullptr;
    m_wheels.clear();
    m_colliders.clear();
    m_bodies.clear();
    m_world.reset();
    m_filter.reset();
    m_solver.reset();
    m_broadphase.reset();
    m_dispatcher.reset();
    m_config.reset();
    if (s_current == this)
        s_current = nullptr;
}

uint64_t PhysicsWorld::allocationCount() {
    return g_bulletAllocations.load(std::memory_order_relaxed);
}

// ------------------------------------------------------------------------- registration

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.m_state)
        return;
    auto st = std::make_unique<BodyState>();
    st->rigidbody = &rb;
    st->ref = Ref<Rigidbody>(&rb);
    st->order = m_nextOrder++;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &st->empty);
    info.m_friction = btScalar(0.6);
    st->body = std::make_unique<btRigidBody>(info);
    st->info.kind = ObjectKind::Body;
    st->info.body = st.get();
    st->body->setUserPointer(&st->info);
    st->body->setFlags(BT_DISABLE_WORLD_GRAVITY); // gravity is set per body, every step
    st->centerOfMass = rb.centerOfMass;
    const Transform* t = rb.transform();
    const btTransform pose = ToBt(t->position(), t->rotation()) * Translation(ToBt(st->centerOfMass));
    st->body->setWorldTransform(pose);
    st->body->setInterpolationWorldTransform(pose);
    st->body->setLinearVelocity(ToBt(rb.m_velocity));
    st->body->setAngularVelocity(ToBt(rb.m_angularVelocity));
    rb.m_state = st.get();
    m_bodies.push_back(std::move(st));
    m_structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyState* st = rb.m_state;
    if (!st)
        return;
    rb.m_velocity = FromBt(st->body->getLinearVelocity());
    rb.m_angularVelocity = FromBt(st->body->getAngularVelocity());
    if (st->inWorld)
        m_world->removeRigidBody(st->body.get());
    st->inWorld = false;
    for (auto& c : m_colliders)
        if (c->owner == st) {
            RemoveObject(*c); // followers carry a pointer to this body
            c->owner = nullptr;
            c->childIndex = -1;
        }
    for (auto& w : m_wheels)
        if (w->owner == st)
            w->owner = nullptr;
    m_writeOrder.erase(std::remove(m_writeOrder.begin(), m_writeOrder.end(), st), m_writeOrder.end());
    rb.m_state = nullptr;
    m_bodies.erase(
        std::find_if(m_bodies.begin(), m_bodies.end(), [st](const auto& p) { return p.get() == st; }));
    m_structureDirty = true;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.m_state)
        return;
    auto st = std::make_unique<ColliderState>();
    st->collider = &c;
    st->gameObject = c.gameObject();
    st->transform = c.transform();
    st->ref = Ref<Collider>(&c);
    st->order = m_nextOrder++;
    st->isTrigger = c.isTrigger;
    c.m_state = st.get();
    m_colliders.push_back(std::move(st));
    m_structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderState* st = c.m_state;
    if (!st)
        return;
    ForgetPairs(st->order);
    // Only this collider leaves: re-adding every other object would rebuild Bullet's pair cache
    // (allocations at each star picked up) and drop the contacts the solver warm-starts from.
    RemoveObject(*st);
    auto drop = [st](std::vector<ColliderState*>& v) {
        v.erase(std::remove(v.begin(), v.end(), st), v.end());
    };
    if (BodyState* owner = st->owner) {
        drop(owner->triggers);
        if (std::find(owner->solids.begin(), owner->solids.end(), st) != owner->solids.end()) {
            // The compound still points at this shape: take the body out until it is rebuilt.
            if (owner->inWorld)
                m_world->removeRigidBody(owner->body.get());
            owner->inWorld = false;
            owner->body->setCollisionShape(&owner->empty);
            owner->compound.reset();
            drop(owner->solids);
            owner->shapeDirty = true;
        }
    }
    c.m_state = nullptr;
    m_colliders.erase(
        std::find_if(m_colliders.begin(), m_colliders.end(), [st](const auto& p) { return p.get() == st; }));
}

void PhysicsWorld::AddWheel(RaycastWheel& w) {
    if (w.m_state)
        return;
    auto st = std::make_unique<WheelState>();
    st->wheel = &w;
    st->ref = Ref<RaycastWheel>(&w);
    w.m_state = st.get();
    const auto at = std::upper_bound(m_wheels.begin(), m_wheels.end(), w.m_order,
                                     [](uint64_t order, const auto& p) { return order < p->wheel->m_order; });
    m_wheels.insert(at, std::move(st));
    m_structureDirty = true;
}

void PhysicsWorld::RemoveWheel(RaycastWheel& w) {
    WheelState* st = w.m_state;
    if (!st)
        return;
    w.m_state = nullptr;
    m_wheels.erase(
        std::find_if(m_wheels.begin(), m_wheels.end(), [st](const auto& p) { return p.get() == st; }));
}

void PhysicsWorld::ForgetPairs(uint64_t order) {
    // A collider that leaves the world while touching says nothing: no exit callback.
    m_prevTouching.erase(std::remove_if(m_prevTouching.begin(), m_prevTouching.end(),
                                        [order](const TouchPair& p) { return p.a == order || p.b == order; }),
                         m_prevTouching.end());
}
