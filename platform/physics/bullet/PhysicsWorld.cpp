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
#include "platform/physics/bullet/BulletMath.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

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

// Contact points closer than this count as touching for triggers.
constexpr btScalar kTouchDistance = btScalar(1e-4);
// Sequential passes over the tyre contacts of one step.
constexpr int kTyreIterations = 6;
// A spring within this of full compression counts as bottomed out.
constexpr btScalar kBottomedOut = btScalar(1e-3);

uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

const ObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr;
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

// The collider behind a part of a collision object; index is the compound child for bodies.
ColliderState* ResolveCollider(const ObjectInfo& info, int index) {
    if (info.kind != ObjectKind::Body)
        return info.collider;
    const auto& solids = info.body->solids;
    if (solids.size() == 1)
        return solids[0];
    if (index >= 0 && static_cast<size_t>(index) < solids.size())
        return solids[static_cast<size_t>(index)];
    return nullptr;
}

class RayCallback final : public btCollisionWorld::ClosestRayResultCallback {
public:
    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers,
                const BodyState* exclude)
        : ClosestRayResultCallback(from, to), m_mask(mask), m_triggers(triggers), m_exclude(exclude) {
        // The default convex ray test is approximate: centimetres off on long ground boxes.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!info)
            return false;
        if (info->kind == ObjectKind::Trigger && !m_triggers)
            return false;
        if (m_exclude && info->body == m_exclude)
            return false;
        return (info->layerBits & m_mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ObjectInfo* info = InfoOf(r.m_collisionObject);
        if (!info)
            return m_closestHitFraction;
        const int child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1
                              ? r.m_localShapeInfo->m_triangleIndex
                              : -1;
        ColliderState* c = ResolveCollider(*info, child);
        if (!c || (LayerBit(c->layer) & m_mask) == 0)
            return m_closestHitFraction; // keep looking past it
        hitCollider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    ColliderState* hitCollider = nullptr;

private:
    uint32_t m_mask;
    bool m_triggers;
    const BodyState* m_exclude;
};

btTransform Translation(const btVector3& v) {
    return btTransform(btQuaternion::getIdentity(), v);
}

// Where the body's object is: Bullet keeps the body at its centre of mass.
btTransform ObjectPose(const BodyState& b) {
    return b.body->getWorldTransform() * Translation(-ToBt(b.centerOfMass));
}

// Velocity of a body's point after the coming step's gravity and accumulated forces, before
// contacts: what the tyres must cancel so that a car at rest stays at rest.
btVector3 PredictedPointVelocity(const btRigidBody& rb, const btVector3& rel, btScalar dt) {
    const btVector3 v = rb.getLinearVelocity() +
                        (rb.getTotalForce() * rb.getInvMass() + rb.getGravity() * rb.getLinearFactor()) * dt;
    const btVector3 w = rb.getAngularVelocity() + (rb.getInvInertiaTensorWorld() * rb.getTotalTorque()) * dt;
    return v + w.cross(rel);
}

// Velocity change along dir at a point per unit impulse along dir there; mirrors applyImpulse.
btScalar InverseMassAt(const btRigidBody& rb, const btVector3& rel, const btVector3& dir) {
    if (rb.getInvMass() == 0)
        return 0;
    const btVector3 lf = rb.getLinearFactor();
    const btScalar linear = rb.getInvMass() * (dir * lf).dot(dir);
    const btVector3 dw = (rb.getInvInertiaTensorWorld() * rel.cross(dir * lf)) * rb.getAngularFactor();
    return linear + dw.cross(rel).dot(dir);
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < btScalar(1e-10) &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1) < btScalar(1e-7);
}

void ClearChangedFlags(Transform* t) {
    t->hasChanged = false;
    for (Transform* c : t->children())
        ClearChangedFlags(c);
}

std::string ObjectName(const Component& c) {
    return c.gameObject() ? c.gameObject()->name() : std::string("?");
}

} // namespace

// ------------------------------------------------------------------------- life

PhysicsWorld::PhysicsWorld() {
    static const bool counting = (btAlignedAllocSetCustom(&CountingAlloc, &CountingFree), true);
    (void)counting;
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<Dispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(),
                                                        m_solver.get(), m_config.get());
    m_filter = std::make_unique<LayerFilter>();
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    m_gravity = ToBt(Physics::gravity);
    m_world->setGravity(m_gravity);
    s_current = this;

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
    RemoveObject(*st);
    if (BodyState* owner = st->owner) {
        // The compound still points at this shape: take the body out until it is rebuilt.
        if (owner->inWorld)
            m_world->removeRigidBody(owner->body.get());
        owner->inWorld = false;
        owner->body->setCollisionShape(&owner->empty);
        owner->compound.reset();
        auto drop = [st](std::vector<ColliderState*>& v) {
            v.erase(std::remove(v.begin(), v.end(), st), v.end());
        };
        drop(owner->solids);
        drop(owner->triggers);
        owner->shapeDirty = true;
    }
    c.m_state = nullptr;
    m_colliders.erase(
        std::find_if(m_colliders.begin(), m_colliders.end(), [st](const auto& p) { return p.get() == st; }));
    m_structureDirty = true;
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

// ------------------------------------------------------------------------- structure

BodyState* PhysicsWorld::FindOwner(const Transform* t) const {
    for (; t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->m_state)
                return rb->m_state;
    return nullptr;
}

void PhysicsWorld::RebuildStructure() {
    m_structureDirty = false;
    for (auto& b : m_bodies) {
        b->solids.clear();
        b->triggers.clear();
        b->depth = 0;
        for (const Transform* t = b->rigidbody->transform()->parent(); t; t = t->parent())
            ++b->depth;
    }
    for (auto& c : m_colliders) {
        c->owner = FindOwner(c->collider->transform());
        c->childIndex = -1;
        c->isTrigger = c->collider->isTrigger;
        const bool meshNeedsHull = c->geometry.kind == ColliderGeometry::Kind::Mesh && !c->geometry.convex;
        if (!c->shape || (meshNeedsHull && c->builtForBody != (c->owner != nullptr)))
            BuildShape(*c);
        UpdateLayers(*c);
        if (!c->owner || !c->shape)
            continue;
        ComputeInBody(*c, c->inBody);
        (c->isTrigger ? c->owner->triggers : c->owner->solids).push_back(c.get());
    }
    for (auto& b : m_bodies)
        RebuildBodyShape(*b);
    for (auto& c : m_colliders)
        UpdateColliderObject(*c);
    m_writeOrder.clear();
    for (auto& b : m_bodies)
        m_writeOrder.push_back(b.get());
    std::stable_sort(m_writeOrder.begin(), m_writeOrder.end(),
                     [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
    for (auto& w : m_wheels) {
        w->owner = FindOwner(w->wheel->transform());
        ComputeWheelMount(*w);
    }
}

bool PhysicsWorld::BuildShape(ColliderState& s) {
    Collider& col = *s.collider;
    const ColliderGeometry g = col.geometry();
    const Vector3 scale = col.transform()->lossyScale();
    s.geometry = g;
    s.center = col.center;
    s.scale = scale;
    s.builtForBody = s.owner != nullptr;
    s.offset = ToBt(Vector3::Scale(col.center, scale));
    s.shape.reset();
    s.meshArray.reset();
    s.meshVertices.clear();
    s.meshIndices.clear();
    const Vector3 as(std::abs(scale.x), std::abs(scale.y), std::abs(scale.z));
    constexpr float kMin = 0.001f;

    switch (g.kind) {
    case ColliderGeometry::Kind::Box: {
        const btVector3 half(std::max(kMin, 0.5f * std::abs(g.size.x) * as.x),
                             std::max(kMin, 0.5f * std::abs(g.size.y) * as.y),
                             std::max(kMin, 0.5f * std::abs(g.size.z) * as.z));
        auto box = std::make_unique<btBoxShape>(half);
        // Bullet keeps the margin inside the box; small boxes need a small one.
        box->setMargin(std::min(btScalar(0.04), btScalar(0.5) * half[half.minAxis()]));
        s.shape = std::move(box);
        break;
    }
    case ColliderGeometry::Kind::Sphere:
        s.shape = std::make_unique<btSphereShape>(
            std::max(kMin, std::abs(g.radius) * std::max({as.x, as.y, as.z})));
        break;
    case ColliderGeometry::Kind::Capsule: {
        const int axis = std::clamp(g.direction, 0, 2);
        const float along = as[axis];
        const float across = std::max(as[(axis + 1) % 3], as[(axis + 2) % 3]);
        const float radius = std::max(kMin, std::abs(g.radius) * across);
        const float cylinder = std::max(0.0f, std::abs(g.height) * along - 2 * radius);
        if (axis == 0)
            s.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 1)
            s.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        else
            s.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        break;
    }
    case ColliderGeometry::Kind::Mesh: {
        const Mesh* mesh = g.mesh;
        const bool hull = g.convex || s.owner != nullptr;
        auto report = [&](const std::string& why) {
            if (s.reported && s.reportedMesh == mesh && s.reportedMeshVersion == g.meshVersion)
                return;
            s.reported = true;
            s.reportedMesh = mesh;
            s.reportedMeshVersion = g.meshVersion;
            Debug::Log("MeshCollider on '" + ObjectName(col) + "': " + why);
        };
        if (!mesh) {
            report("no mesh; it collides with nothing");
            break;
        }
        if (mesh->vertices.empty() || (!hull && mesh->triangles.size() < 3)) {
            report("the mesh is empty; it collides with nothing");
            break;
        }
        if (!hull && !mesh->IsValid()) {
            report("the mesh has triangle indices outside its vertices; it collides with nothing");
            break;
        }
        if (hull) {
            if (!g.convex)
                report("a non-convex mesh cannot move with a Rigidbody; using its convex hull");
            auto shape = std::make_unique<btConvexHullShape>();
            for (const Vector3& v : mesh->vertices)
                shape->addPoint(ToBt(Vector3::Scale(v, scale)), false);
            shape->recalcLocalAabb();
            shape->optimizeConvexHull();
            shape->setMargin(btScalar(0.01));
            s.shape = std::move(shape);
        } else {
            s.meshVertices.reserve(mesh->vertices.size() * 3);
            for (const Vector3& v : mesh->vertices) {
                const Vector3 p = Vector3::Scale(v, scale);
                s.meshVertices.insert(s.meshVertices.end(), {p.x, p.y, p.z});
            }
            s.meshIndices.assign(mesh->triangles.begin(), mesh->triangles.end() - mesh->triangles.size() % 3);
            s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(s.meshIndices.size() / 3), s.meshIndices.data(),
                static_cast<int>(3 * sizeof(int)), static_cast<int>(mesh->vertices.size()),
                s.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
        }
        break;
    }
    }
    return s.shape != nullptr;
}

void PhysicsWorld::RemoveObject(ColliderState& s) {
    if (s.object && s.objectInWorld)
        m_world->removeCollisionObject(s.object.get());
    s.objectInWorld = false;
}

void PhysicsWorld::UpdateColliderObject(ColliderState& s) {
    // Static colliders and triggers are objects of their own; solid parts of a body live in its compound.
    const bool own = s.shape && (!s.owner || s.isTrigger);
    RemoveObject(s);
    if (!own)
        return;
    if (!s.object)
        s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setFriction(btScalar(0.6));
    s.info.kind = s.isTrigger ? ObjectKind::Trigger : ObjectKind::Static;
    s.info.body = s.owner;
    s.info.collider = &s;
    s.info.layerBits = LayerBit(s.layer);
    s.info.collideMask = s.collideMask;
    o.setUserPointer(&s.info);
    if (s.owner) {
        // A trigger on a body: a kinematic object that follows it.
        o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o.forceActivationState(DISABLE_DEACTIVATION);
        o.setWorldTransform(ObjectPose(*s.owner) * s.inBody);
    } else {
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            (s.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        SetStaticPose(s);
    }
    o.setInterpolationWorldTransform(o.getWorldTransform());
    m_world->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.objectInWorld = true;
}

void PhysicsWorld::SetStaticPose(ColliderState& s) {
    if (!s.object)
        return;
    const Transform* t = s.collider->transform();
    s.object->setWorldTransform(ToBt(t->position(), t->rotation()) * Translation(s.offset));
    if (s.objectInWorld)
        m_world->updateSingleAabb(s.object.get());
}

void PhysicsWorld::ComputeInBody(ColliderState& s, btTransform& out) const {
    const Transform* ct = s.collider->transform();
    const Transform* bt = s.owner->rigidbody->transform();
    btTransform rel = btTransform::getIdentity();
    if (ct != bt) {
        const Quaternion inv = Quaternion::Inverse(bt->rotation());
        rel.setOrigin(ToBt(inv * (ct->position() - bt->position())));
        rel.setRotation(ToBt((inv * ct->rotation()).normalized()));
    }
    out = rel * Translation(s.offset);
}

void PhysicsWorld::ComputeWheelMount(WheelState& w) const {
    if (!w.owner)
        return;
    const Transform* wt = w.wheel->transform();
    const Transform* bt = w.owner->rigidbody->transform();
    w.mountInBody =
        ToBt(Quaternion::Inverse(bt->rotation()) * (wt->TransformPoint(w.wheel->center) - bt->position()));
}

void PhysicsWorld::UpdateLayers(ColliderState& s) {
    const int layer = s.collider->gameObject()->layer();
    const uint32_t mask = layer >= 0 && layer < 32 ? ProjectSettings::CollisionMask(layer) : 0u;
    if (layer == s.layer && mask == s.collideMask)
        return;
    s.layer = layer;
    s.collideMask = mask;
    s.info.layerBits = LayerBit(layer);
    s.info.collideMask = mask;
}

void PhysicsWorld::RefreshBodyLayers(BodyState& b) {
    b.info.layerBits = 0;
    b.info.collideMask = 0;
    for (const ColliderState* c : b.solids) {
        b.info.layerBits |= LayerBit(c->layer);
        b.info.collideMask |= c->collideMask;
    }
}

void PhysicsWorld::RebuildBodyShape(BodyState& b) {
    if (b.inWorld)
        m_world->removeRigidBody(b.body.get());
    b.inWorld = false;
    const btTransform objectPose = ObjectPose(b);
    Rigidbody& rb = *b.rigidbody;
    b.centerOfMass = rb.centerOfMass;
    b.isKinematic = rb.isKinematic;
    const btTransform toCom = Translation(-ToBt(b.centerOfMass));
    b.body->setCollisionShape(&b.empty);
    b.compound.reset();
    if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            b.solids[i]->childIndex = static_cast<int>(i);
            b.compound->addChildShape(toCom * b.solids[i]->inBody, b.solids[i]->shape.get());
        }
        b.body->setCollisionShape(b.compound.get());
    }
    const btTransform pose = objectPose * Translation(ToBt(b.centerOfMass));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    ApplyBodySettings(b, true);

    // Sweep fast bodies so that they cannot pass through thin ground in one step.
    if (b.compound) {
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 extent = hi - lo;
        const btScalar radius = btScalar(0.5) * extent[extent.minAxis()];
        b.body->setCcdMotionThreshold(radius * btScalar(0.5));
        b.body->setCcdSweptSphereRadius(radius * btScalar(0.8));
    } else {
        b.body->setCcdMotionThreshold(0);
    }
    RefreshBodyLayers(b);
    m_world->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.body->setGravity(rb.useGravity && !rb.isKinematic ? m_gravity : btVector3(0, 0, 0));
    b.inWorld = true;
    b.shapeDirty = false;
    UpdateFollowers(b);
}

void PhysicsWorld::ApplyBodySettings(BodyState& b, bool force) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    if (force || rb.mass != b.mass) {
        b.mass = rb.mass;
        float mass = rb.mass;
        if (!(mass > 0)) {
            if (!b.massReported)
                Debug::Log("Rigidbody on '" + ObjectName(rb) + "': mass must be above 0; using 0.001 kg");
            b.massReported = true;
            mass = 0.001f;
        }
        if (b.isKinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            btVector3 inertia(1, 1, 1);
            if (b.compound)
                b.compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * btScalar(0.1) * mass; // a solid ball of radius 0.5
            b.inertia = inertia;
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(mass, inertia);
        }
        body.updateInertiaTensor();
        body.forceActivationState(DISABLE_DEACTIVATION);
    }
    if (force || rb.constraints != b.constraints) {
        b.constraints = rb.constraints;
        const int c = rb.constraints;
        body.setLinearFactor(
            btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
        body.setAngularFactor(
            btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
    }
    if (force || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        // Bullet scales velocity by (1 - d)^dt each step, i.e. exp(-drag * dt) with d = 1 - exp(-drag).
        auto damping = [](float drag) { return btScalar(1) - std::exp(-std::max(0.0f, drag)); };
        body.setDamping(damping(rb.drag), damping(rb.angularDrag));
    }
}

void PhysicsWorld::UpdateFollowers(BodyState& b) {
    if (b.triggers.empty())
        return;
    const btTransform objectPose = ObjectPose(b);
    for (ColliderState* c : b.triggers)
        if (c->object) {
            c->object->setWorldTransform(objectPose * c->inBody);
            if (c->objectInWorld)
                m_world->updateSingleAabb(c->object.get());
        }
}

// ------------------------------------------------------------------------- sync

void PhysicsWorld::Sync() {
    if (m_structureDirty)
        RebuildStructure();
    const btVector3 g = ToBt(Physics::gravity);
    if (g != m_gravity) {
        m_gravity = g;
        m_world->setGravity(g);
    }

    // Bodies: fields, then poses set from code (a teleport: the velocity stays).
    for (auto& bp : m_bodies) {
        BodyState& b = *bp;
        Rigidbody& rb = *b.rigidbody;
        if (rb.isKinematic != b.isKinematic || rb.centerOfMass != b.centerOfMass)
            b.shapeDirty = true;
        else
            ApplyBodySettings(b, false);
        b.body->setGravity(rb.useGravity && !b.isKinematic ? m_gravity : btVector3(0, 0, 0));
        const Transform* t = rb.transform();
        if (!t->hasChanged)
            continue;
        const btTransform pose = ToBt(t->position(), t->rotation()) * Translation(ToBt(b.centerOfMass));
        b.body->setWorldTransform(pose);
        // A kinematic body keeps its previous pose there, so Bullet sees how fast it moved.
        if (!b.isKinematic)
            b.body->setInterpolationWorldTransform(pose);
        if (b.inWorld)
            m_world->updateSingleAabb(b.body.get());
        UpdateFollowers(b);
    }

    // Colliders: shape edits, layer changes, moves.
    for (auto& cp : m_colliders) {
        ColliderState& c = *cp;
        Collider& col = *c.collider;
        if (col.isTrigger != c.isTrigger)
            m_structureDirty = true;
        Transform* t = col.transform();
        const bool moved = t->hasChanged;
        const Vector3 scale = moved ? t->lossyScale() : c.scale;
        if (!(col.geometry() == c.geometry) || col.center != c.center || scale != c.scale) {
            BuildShape(c);
            m_structureDirty = true;
        }
        const int oldLayer = c.layer;
        const uint32_t oldMask = c.collideMask;
        UpdateLayers(c);
        if (c.layer != oldLayer || c.collideMask != oldMask) {
            // Pairs are filtered when they form: re-enter the world so the new layer applies.
            if (c.owner && !c.isTrigger)
                c.owner->shapeDirty = true;
            else
                UpdateColliderObject(c);
        }
        if (!moved)
            continue;
        if (c.owner) {
            const Transform* ot = c.owner->rigidbody->transform();
            if (t != ot && !t->IsChildOf(ot)) {
                m_structureDirty = true; // moved out from under its body
                continue;
            }
            btTransform inBody;
            ComputeInBody(c, inBody);
            if (!SameTransform(inBody, c.inBody)) {
                c.inBody = inBody;
                if (c.isTrigger)
                    UpdateFollowers(*c.owner);
                else
                    c.owner->shapeDirty = true;
            }
        } else if (FindOwner(t)) {
            m_structureDirty = true; // moved under a body
        } else {
            SetStaticPose(c);
        }
    }

    if (m_structureDirty)
        RebuildStructure();
    else
        for (auto& b : m_bodies)
            if (b->shapeDirty)
                RebuildBodyShape(*b);

    for (auto& w : m_wheels)
        if (w->wheel->transform()->hasChanged)
            ComputeWheelMount(*w);

    for (auto& b : m_bodies)
        b->rigidbody->transform()->hasChanged = false;
    for (auto& c : m_colliders)
        c->collider->transform()->hasChanged = false;
    for (auto& w : m_wheels)
        w->wheel->transform()->hasChanged = false;
}

void PhysicsWorld::PrepareBody(BodyState& b) {
    if (m_structureDirty || b.shapeDirty)
        Sync();
    else
        ApplyBodySettings(b, false);
}

// ------------------------------------------------------------------------- stepping

void PhysicsWorld::IdleStep() {
    Sync();
    UpdateWheels(0, false);
    m_world->clearForces();
}

void PhysicsWorld::FixedStep(float dt) {
    Sync();
    UpdateWheels(dt, true);
    m_world->stepSimulation(dt, 0);
    ++m_stepCount;
    WriteBack();
    CollectTriggers();
    DeliverTriggers();
}

void PhysicsWorld::WriteBack() {
    for (BodyState* b : m_writeOrder) {
        if (!b->inWorld || b->isKinematic)
            continue;
        btRigidBody& body = *b->body;
        if (b->constraints != 0) {
            // Keep frozen axes exactly still, whatever the solver made of them.
            body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
            body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
        }
        const btTransform pose = ObjectPose(*b);
        b->rigidbody->transform()->SetPositionAndRotation(FromBt(pose.getOrigin()),
                                                          FromBt(pose.getRotation()));
    }
    // Springs as they stand after the step, against the plane of the ground found before it.
    for (auto& w : m_wheels)
        RefreshSpring(*w);
    // Our own writes are not moves from code.
    for (BodyState* b : m_writeOrder) {
        if (!b->inWorld || b->isKinematic)
            continue;
        ClearChangedFlags(b->rigidbody->transform());
        m_world->updateSingleAabb(b->body.get());
        UpdateFollowers(*b);
    }
}

// ------------------------------------------------------------------------- triggers

void PhysicsWorld::CollectTriggers() {
    m_touching.clear();
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const ObjectInfo* i0 = InfoOf(m->getBody0());
        const ObjectInfo* i1 = InfoOf(m->getBody1());
        if (!i0 || !i1 || (i0->kind != ObjectKind::Trigger && i1->kind != ObjectKind::Trigger))
            continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > kTouchDistance)
                continue;
            ColliderState* a = ResolveCollider(*i0, p.m_index0);
            ColliderState* b = ResolveCollider(*i1, p.m_index1);
            if (!a || !b || a == b || !ProjectSettings::LayersCollide(a->layer, b->layer))
                continue;
            if (a->order > b->order)
                std::swap(a, b);
            TouchPair pair;
            pair.a = a->order;
            pair.b = b->order;
            pair.colliderA = a->ref;
            pair.colliderB = b->ref;
            if (a->owner && a->owner->rigidbody->gameObject() != a->collider->gameObject())
                pair.bodyA = Ref<GameObject>(a->owner->rigidbody->gameObject());
            if (b->owner && b->owner->rigidbody->gameObject() != b->collider->gameObject())
                pair.bodyB = Ref<GameObject>(b->owner->rigidbody->gameObject());
            m_touching.push_back(pair);
        }
    }
    // Several contacts, manifolds or compound parts of one pair make one touch.
    std::sort(m_touching.begin(), m_touching.end());
    m_touching.erase(std::unique(m_touching.begin(), m_touching.end()), m_touching.end());

    m_events.clear();
    size_t i = 0, j = 0;
    while (i < m_prevTouching.size() || j < m_touching.size()) {
        if (j == m_touching.size() || (i < m_prevTouching.size() && m_prevTouching[i] < m_touching[j]))
            m_events.push_back({m_prevTouching[i++], false});
        else if (i == m_prevTouching.size() || m_touching[j] < m_prevTouching[i])
            m_events.push_back({m_touching[j++], true});
        else {
            ++i;
            ++j;
        }
    }
    // Exits before enters, each in pair order: the same every run.
    std::stable_partition(m_events.begin(), m_events.end(), [](const TriggerEvent& e) { return !e.enter; });
    std::swap(m_prevTouching, m_touching);
}

void PhysicsWorld::DeliverTriggers() {
    // m_events is a snapshot: callbacks may destroy or deactivate anything, every target and
    // argument is looked up again through its handle before each call.
    for (const TriggerEvent& e : m_events) {
        const TouchPair& p = e.pair;
        if (Collider* a = p.colliderA.Get())
            Deliver(a->gameObject(), p.colliderB, e.enter);
        Deliver(p.bodyA.Get(), p.colliderB, e.enter);
        if (Collider* b = p.colliderB.Get())
            Deliver(b->gameObject(), p.colliderA, e.enter);
        Deliver(p.bodyB.Get(), p.colliderA, e.enter);
    }
    m_events.clear();
}

void PhysicsWorld::Deliver(GameObject* target, const Ref<Collider>& other, bool enter) {
    if (!target || !other)
        return;
    m_callTargets.clear();
    for (const auto& c : target->components())
        m_callTargets.emplace_back(c.get());
    for (const Ref<Component>& ref : m_callTargets) {
        Component* c = ref.Get();
        Collider* o = other.Get();
        if (!c || !o || !c->isActiveAndEnabled())
            continue;
        if (enter)
            c->OnTriggerEnter(*o);
        else
            c->OnTriggerExit(*o);
    }
}

// ------------------------------------------------------------------------- queries

namespace {

// Exact ray against a box centred on the origin of its own frame. Bullet's general convex ray
// test is iterative and misses or is centimetres off on long boxes (ground slabs).
bool RayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
    const btVector3 a = pose.invXform(from);
    const btVector3 d = pose.invXform(to) - a;
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i])
                return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i];
        btScalar t1 = (half[i] - a[i]) / d[i];
        btScalar s = -1; // entering through the negative face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    if (axis < 0)
        return false; // starts inside: no surface crossed on the way in
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = enter;
    normal = pose.getBasis() * n;
    return true;
}

// Hands the results of one compound child to the ray's callback, naming the child.
class ChildRayResult final : public btCollisionWorld::RayResultCallback {
public:
    ChildRayResult(btCollisionWorld::RayResultCallback& out, const btCollisionObject* object, int child)
        : m_out(out), m_object(object), m_child(child) {
        m_closestHitFraction = out.m_closestHitFraction;
        m_flags = out.m_flags;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = m_child;
        btCollisionWorld::LocalRayResult mine(m_object, &info, r.m_hitNormalLocal, r.m_hitFraction);
        m_closestHitFraction = m_out.addSingleResult(mine, normalInWorldSpace);
        return m_closestHitFraction;
    }

private:
    btCollisionWorld::RayResultCallback& m_out;
    const btCollisionObject* m_object;
    int m_child;
};

// Walks the broadphase along the ray and tests each object's shapes, boxes exactly.
class RayWalker final : public btBroadphaseRayCallback {
public:
    RayWalker(const btVector3& from, const btVector3& to, RayCallback& result)
        : m_from(from), m_to(to), m_result(result) {
        const btVector3 d = to - from;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = d.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (m_result.m_closestHitFraction == 0)
            return false;
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!m_result.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                ChildRayResult child(m_result, object, i);
                Test(object, compound->getChildShape(i), pose * compound->getChildTransform(i), child);
            }
        } else {
            Test(object, shape, pose, m_result);
        }
        return true;
    }

private:
    void Test(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose,
              btCollisionWorld::RayResultCallback& out) {
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btScalar fraction;
            btVector3 normal;
            if (RayBox(pose, half, m_from, m_to, fraction, normal) && fraction < out.m_closestHitFraction) {
                btCollisionWorld::LocalRayResult r(object, nullptr, normal, fraction);
                out.addSingleResult(r, true);
            }
            return;
        }
        btCollisionObjectWrapper wrap(nullptr, shape, object, pose, -1, -1);
        btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), m_from),
                                                btTransform(btQuaternion::getIdentity(), m_to), &wrap, out);
    }

    btVector3 m_from, m_to;
    RayCallback& m_result;
};

} // namespace

bool PhysicsWorld::Raycast(const btVector3& from, const btVector3& to, uint32_t layerMask, bool queryTriggers,
                           const BodyState* exclude, RayResult& out) {
    RayCallback cb(from, to, layerMask, queryTriggers, exclude);
    RayWalker walker(from, to, cb);
    m_broadphase->rayTest(from, to, walker);
    if (!cb.hasHit() || !cb.hitCollider)
        return false;
    out.point = cb.m_hitPointWorld;
    out.normal = cb.m_hitNormalWorld.length2() > 0 ? cb.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
    out.fraction = cb.m_closestHitFraction;
    out.object = cb.m_collisionObject;
    out.collider = cb.hitCollider;
    return true;
}

// ------------------------------------------------------------------------- wheels

namespace {
btScalar WheelRadius(const RaycastWheel& w) {
    return std::max(w.radius, 0.01f);
}
btScalar WheelInertia(const RaycastWheel& w) {
    const btScalar r = WheelRadius(w);
    return btScalar(0.5) * std::max(w.mass, 0.01f) * r * r;
}
btVector3 RelativeVelocity(const btRigidBody& car, const btVector3& rel, const btRigidBody* ground,
                           const btVector3& groundRel, bool predicted, btScalar dt) {
    btVector3 v = predicted ? PredictedPointVelocity(car, rel, dt) : car.getVelocityInLocalPoint(rel);
    if (ground)
        v -= predicted ? PredictedPointVelocity(*ground, groundRel, dt)
                       : ground->getVelocityInLocalPoint(groundRel);
    return v;
}
void Push(btRigidBody& car, const btVector3& impulse, const btVector3& rel, btRigidBody* ground,
          const btVector3& groundRel) {
    car.applyImpulse(impulse, rel);
    if (ground)
        ground->applyImpulse(-impulse, groundRel);
}
} // namespace

void PhysicsWorld::UpdateWheels(float dt, bool applyForces) {
    // Rays and spring forces first, all from the same velocities, so that no wheel's push
    // colours another's damper; then the stops and tyres, which are constraints, in turn.
    for (auto& w : m_wheels)
        ProbeWheel(*w, dt, applyForces);
    if (!applyForces)
        return;
    for (auto& w : m_wheels)
        if (w->hit)
            Push(*w->owner->body, w->up * w->normalImpulse, w->relContact, w->ground, w->groundContact);
    for (auto& w : m_wheels)
        SetUpTyre(*w, dt);
    SolveTyres(dt);
    for (auto& wp : m_wheels) {
        WheelState& w = *wp;
        RaycastWheel& wh = *w.wheel;
        if (w.contact) {
            // Slips as they are after the solve, for the caller to read.
            const btVector3 v = RelativeVelocity(*w.owner->body, w.relApp, w.ground, w.groundRel, false, dt);
            const btScalar along = v.dot(w.forward);
            const btScalar scale = std::max(btScalar(1), std::abs(along));
            wh.m_hit.forwardSlip =
                static_cast<float>((along - wh.m_angularVelocity * WheelRadius(wh)) / scale);
            wh.m_hit.sidewaySlip = static_cast<float>(v.dot(w.side) / scale);
        }
        wh.m_spinAngle = std::fmod(wh.m_spinAngle + wh.m_angularVelocity * dt * Mathf::Rad2Deg, 360.0f);
    }
}

void PhysicsWorld::ProbeWheel(WheelState& w, float dt, bool applyForces) {
    RaycastWheel& wh = *w.wheel;
    const btScalar r = WheelRadius(wh);
    const btScalar travel = std::max(wh.suspensionDistance, 0.0f);
    w.hit = w.contact = false;
    w.ground = nullptr;
    w.normalImpulse = 0;
    w.tyreImpulse = w.brakeImpulse = w.sideImpulse = 0;

    BodyState* b = w.owner;
    RayResult hit;
    bool found = false;
    if (b && b->inWorld) {
        const btTransform& pose = b->body->getWorldTransform();
        w.up = pose.getBasis().getColumn(1);
        const btVector3 mount = pose * (w.mountInBody - ToBt(b->centerOfMass));
        // The ray starts one radius above the mount, so a wheel pushed up into the ground by a
        // hard landing still finds it; its far end is the tyre's bottom at full droop.
        uint32_t mask = static_cast<uint32_t>(wh.layerMask);
        if (wh.ignoreCarLayer)
            mask &= ~LayerBit(b->rigidbody->gameObject()->layer());
        found = Raycast(mount + w.up * r, mount - w.up * (travel + r), mask, false, b, hit);
    }
    if (!found) {
        wh.m_grounded = false;
        wh.m_bottomedOut = false;
        wh.m_overExtended = true;
        wh.m_springLength = travel;
        wh.m_hit = WheelHit{};
        if (applyForces) {
            // Free spin: the motor speeds it up, the brake slows it down to a stop.
            const btScalar inertia = WheelInertia(wh);
            btScalar spin = wh.m_angularVelocity + wh.motorTorque * dt / inertia;
            const btScalar brake = std::abs(wh.brakeTorque) * dt / inertia;
            spin = spin > 0 ? std::max(btScalar(0), spin - brake) : std::min(btScalar(0), spin + brake);
            wh.m_angularVelocity = static_cast<float>(spin);
        }
        return;
    }
    w.hit = true;
    w.point = hit.point;
    w.normal = hit.normal;
    w.reach = hit.fraction * (travel + 2 * r) - 2 * r;
    const btScalar springLength = std::clamp(w.reach, btScalar(0), travel);
    wh.m_grounded = true;
    wh.m_springLength = static_cast<float>(springLength);
    wh.m_bottomedOut = w.reach <= kBottomedOut;
    wh.m_overExtended = false;
    wh.m_hit.point = FromBt(hit.point);
    wh.m_hit.normal = FromBt(hit.normal);
    wh.m_hit.collider = hit.collider->ref;
    if (!applyForces)
        return;

    btRigidBody& rb = *b->body;
    // Ground that moves (a body, or a kinematic platform) takes part in the contact.
    btRigidBody* ground = btRigidBody::upcast(const_cast<btCollisionObject*>(hit.object));
    if (ground && ground->getInvMass() == 0 && !ground->isKinematicObject())
        ground = nullptr;
    w.ground = ground;
    w.relContact = hit.point - rb.getCenterOfMassPosition();
    w.groundContact = ground ? hit.point - ground->getCenterOfMassPosition() : btVector3(0, 0, 0);

    // Suspension: a spring about the target position plus a damper, pushing only.
    const btScalar compression = travel - springLength;
    const btScalar target = std::clamp(wh.targetPosition, 0.0f, 1.0f) * travel;
    const btScalar speed = -RelativeVelocity(rb, w.relContact, ground, w.groundContact, false, dt).dot(w.up);
    w.normalImpulse = std::max(btScalar(0), wh.spring * (compression - target) + wh.damper * speed) * dt;
}

void PhysicsWorld::RefreshSpring(WheelState& w) {
    if (!w.owner || !w.owner->inWorld)
        return;
    if (!w.hit) {
        ProbeWheel(w, 0, false); // it was in the air: it may have come down on something
        return;
    }
    RaycastWheel& wh = *w.wheel;
    const btTransform& pose = w.owner->body->getWorldTransform();
    const btVector3 up = pose.getBasis().getColumn(1);
    const btScalar facing = up.dot(w.normal);
    if (facing < btScalar(0.1))
        return;
    const btVector3 mount = pose * (w.mountInBody - ToBt(w.owner->centerOfMass));
    const btScalar reach = (mount - w.point).dot(w.normal) / facing - WheelRadius(wh);
    wh.m_springLength =
        static_cast<float>(std::clamp(reach, btScalar(0), btScalar(std::max(wh.suspensionDistance, 0.0f))));
    wh.m_bottomedOut = reach <= kBottomedOut;
}

void PhysicsWorld::SetUpTyre(WheelState& w, float dt) {
    if (!w.hit)
        return;
    RaycastWheel& wh = *w.wheel;
    btRigidBody& rb = *w.owner->body;
    const btScalar r = WheelRadius(wh);

    // Bump stop: the car may close in on the ground only as far as the spring can still give
    // in this step; once past it, it is eased back out. Looking one step ahead keeps a hard
    // landing from burying the wheel for a frame.
    {
        const btScalar approach =
            RelativeVelocity(rb, w.relContact, w.ground, w.groundContact, true, dt).dot(w.up);
        const btScalar wanted =
            w.reach > 0 ? -w.reach / dt : std::min(btScalar(0.5) * -w.reach / dt, btScalar(1));
        const btScalar k = InverseMassAt(rb, w.relContact, w.up);
        if (approach < wanted && k > 0) {
            const btScalar j = (wanted - approach) / k;
            Push(rb, w.up * j, w.relContact, w.ground, w.groundContact);
            w.normalImpulse += j;
        }
    }
    const btScalar load = w.normalImpulse / dt;
    wh.m_hit.force = static_cast<float>(load);

    // Tyre frame on the ground.
    const btVector3 forward = rb.getWorldTransform().getBasis().getColumn(2);
    btVector3 along = forward - w.normal * forward.dot(w.normal);
    if (along.length2() < btScalar(1e-8))
        return; // the car stands on its nose: no rolling direction
    along.normalize();
    w.forward = along;
    w.side = along.cross(w.normal).normalized();
    const btVector3 app = w.point + w.up * wh.forceAppPointDistance;
    w.relApp = app - rb.getCenterOfMassPosition();
    w.groundRel = w.ground ? app - w.ground->getCenterOfMassPosition() : btVector3(0, 0, 0);
    w.invMassForward =
        InverseMassAt(rb, w.relApp, along) + (w.ground ? InverseMassAt(*w.ground, w.groundRel, along) : 0);
    w.invMassSide =
        InverseMassAt(rb, w.relApp, w.side) + (w.ground ? InverseMassAt(*w.ground, w.groundRel, w.side) : 0);
    w.tyreLimit = std::max(0.0f, wh.forwardFriction) * w.normalImpulse;
    w.sideLimit = std::max(0.0f, wh.sidewaysFriction) * w.normalImpulse;
    btScalar resist = std::abs(wh.brakeTorque) + std::max(0.0f, wh.rollingResistance) * load * r;
    if (std::abs(wh.motorTorque) < btScalar(1e-3)) {
        const btScalar groundSpeed =
            RelativeVelocity(rb, w.relApp, w.ground, w.groundRel, true, dt).dot(along);
        if (std::abs(groundSpeed) < btScalar(0.3) && std::abs(wh.m_angularVelocity * r) < btScalar(0.3))
            resist += std::max(0.0f, wh.standstillFriction) * load * r;
    }
    w.brakeLimit = resist * dt;
    w.contact = true;
    wh.m_angularVelocity += static_cast<float>(wh.motorTorque * dt / WheelInertia(wh));
    wh.m_hit.forwardDir = FromBt(along);
    wh.m_hit.sidewaysDir = FromBt(w.side);
}

void PhysicsWorld::SolveTyres(float dt) {
    // Each wheel has two limited constraints: the tyre makes the wheel roll on the ground (up
    // to its grip) and the brake holds the spin at 0 (up to its torque, rolling resistance
    // included). The wheel's inertia is tiny next to the car's, so iterating the two against
    // each other would crawl; each wheel solves its pair exactly instead, trying in turn:
    // both hold (standing still), the brake gives (rolling), the tyre gives (locked skid), both
    // give (spinning or skidding wheel). Passes over all wheels settle how they share the car.
    for (int iteration = 0; iteration < kTyreIterations; ++iteration) {
        for (auto& wp : m_wheels) {
            WheelState& w = *wp;
            if (!w.contact || w.invMassForward < btScalar(1e-9))
                continue;
            RaycastWheel& wh = *w.wheel;
            btRigidBody& rb = *w.owner->body;
            const btScalar r = WheelRadius(wh);
            const btScalar inertia = WheelInertia(wh);
            auto velocity = [&] { return RelativeVelocity(rb, w.relApp, w.ground, w.groundRel, true, dt); };
            const btScalar v = velocity().dot(w.forward);
            const btScalar spin = wh.m_angularVelocity;
            const btScalar P = w.tyreImpulse, B = w.brakeImpulse;
            const btScalar Pmax = w.tyreLimit, Bmax = w.brakeLimit;
            auto brakeToStop = [&](btScalar spinNow) { return B - spinNow * inertia; }; // total that stops it
            btScalar newP, newB;

            const btScalar stopP = P - v / w.invMassForward;
            const btScalar stopB = brakeToStop(spin - (stopP - P) * r / inertia);
            if (std::abs(stopP) <= Pmax && std::abs(stopB) <= Bmax) {
                newP = stopP; // both hold
                newB = stopB;
            } else {
                newB = std::clamp(stopB, -Bmax, Bmax);
                const btScalar braked = spin + (newB - B) / inertia;
                const btScalar rollP = P + (braked * r - v) / (r * r / inertia + w.invMassForward);
                if (std::abs(stopB) > Bmax && std::abs(rollP) <= Pmax) {
                    newP = rollP; // the brake gives: the wheel rolls
                } else {
                    newP =
                        std::clamp(std::abs(stopB) <= Bmax ? stopP : rollP, -Pmax, Pmax); // the tyre slides
                    newB = std::clamp(brakeToStop(spin - (newP - P) * r / inertia), -Bmax, Bmax);
                }
            }
            wh.m_angularVelocity = static_cast<float>(spin + (-(newP - P) * r + (newB - B)) / inertia);
            w.tyreImpulse = newP;
            w.brakeImpulse = newB;
            Push(rb, w.forward * (newP - P), w.relApp, w.ground, w.groundRel);

            // Sideways grip: no sliding along the axle.
            if (w.invMassSide > btScalar(1e-9)) {
                const btScalar sideSpeed = velocity().dot(w.side);
                const btScalar side =
                    std::clamp(w.sideImpulse - sideSpeed / w.invMassSide, -w.sideLimit, w.sideLimit);
                Push(rb, w.side * (side - w.sideImpulse), w.relApp, w.ground, w.groundRel);
                w.sideImpulse = side;
            }
        }
    }
}
