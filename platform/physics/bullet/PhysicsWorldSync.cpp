// The physics world: shapes and structure, and reading what code changed before a step.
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

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

using namespace physics_detail;

namespace {

// Origins may differ by just under 1e-5 units. The dot product is compared by size because q and
// -q are the same rotation; 1e-7 below 1 is a turn of roughly 0.0009 radians. Sync relies on this
// slack: when a body moves with its children, rounding in their recomputed poses should not force
// a new compound.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < btScalar(1e-10) &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1) < btScalar(1e-7);
}

// Unchanged: the very same bits, or within the approximate equality. The bits come first: they
// are the common case and the cheap test, and they alone catch a NaN or an infinite size staying
// as it was (without them such a shape would be rebuilt every step).
inline bool SameBits(float a, float b) {
    // +0 and -0 have different bits; the == in Unchanged accepts that pair.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
inline bool SameBits(const Vector3& a, const Vector3& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
inline bool Unchanged(float a, float b) {
    return SameBits(a, b) || a == b;
}
inline bool Unchanged(const Vector3& a, const Vector3& b) {
    // The last test goes by component, for a vector that mixes cases: (NaN, 0, 1) against (NaN,
    // -0, 1) fails on whole bits, yet each component is unchanged.
    return SameBits(a, b) || a == b || (Unchanged(a.x, b.x) && Unchanged(a.y, b.y) && Unchanged(a.z, b.z));
}
// A mesh is compared by pointer and version, so its vertices are not read here; an edit in place
// shows up through meshVersion.
inline bool Unchanged(const ColliderGeometry& a, const ColliderGeometry& b) {
    return a.kind == b.kind && a.direction == b.direction && a.mesh == b.mesh &&
           a.meshVersion == b.meshVersion && a.convex == b.convex && Unchanged(a.size, b.size) &&
           Unchanged(a.radius, b.radius) && Unchanged(a.height, b.height);
}

std::string ObjectName(const Component& c) {
    return c.gameObject() ? c.gameObject()->name() : std::string("?");
}

} // namespace

// ------------------------------------------------------------------------- structure

BodyState* PhysicsWorld::FindOwner(const Transform* t) const {
    // The search starts at t itself, so a Rigidbody on the same object wins over one on a parent.
    // One without a state record is passed over and the climb goes on.
    for (; t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->m_state)
                return rb->m_state;
    // No owner: the collider is static, or the wheel has no car.
    return nullptr;
}

// The order matters. Owners are found first, since they decide hull or triangle mesh; the lists
// they fill become the compounds; trigger objects come after the bodies because their pose uses
// the body's new centre of mass.
void PhysicsWorld::RebuildStructure() {
    m_structureDirty = false;
    for (auto& b : m_bodies) {
        b->solids.clear();
        b->triggers.clear();
        b->depth = 0;
        // Depth counts all parent transforms, not just those with bodies: a body below two plain
        // objects gets 2. That is enough to sort a parent before what hangs under it.
        for (const Transform* t = b->rigidbody->transform()->parent(); t; t = t->parent())
            ++b->depth;
    }
    for (auto& c : m_colliders) {
        c->owner = FindOwner(c->transform);
        c->childIndex = -1;
        c->isTrigger = c->collider->isTrigger;
        const bool meshNeedsHull = c->geometry.kind == ColliderGeometry::Kind::Mesh && !c->geometry.convex;
        // Only a non-convex mesh depends on having an owner, so other shapes survive a change of
        // body. A collider whose shape is null is tried again at each rebuild.
        if (!c->shape || (meshNeedsHull && c->builtForBody != (c->owner != nullptr)))
            BuildShape(*c);
        UpdateLayers(*c);
        // Nothing without a shape enters the lists, so RebuildBodyShape can use each solid's shape
        // unchecked.
        if (!c->owner || !c->shape)
            continue;
        ComputeInBody(*c, c->inBody);
        (c->isTrigger ? c->owner->triggers : c->owner->solids).push_back(c.get());
    }
    for (auto& b : m_bodies)
        RebuildBodyShape(*b);
    // This runs for every collider, including those that just became part of a compound: their old
    // separate object has to leave the world.
    for (auto& c : m_colliders)
        UpdateColliderObject(*c);
    m_writeOrder.clear();
    for (auto& b : m_bodies)
        m_writeOrder.push_back(b.get());
    // WriteBack sets world poses in this order. A parent written after its nested body would carry
    // that body away from the pose just given to it. Equal depths keep registration order.
    std::stable_sort(m_writeOrder.begin(), m_writeOrder.end(),
                     [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
    for (auto& w : m_wheels) {
        w->owner = FindOwner(w->wheel->transform());
        ComputeWheelMount(*w);
    }
    // Every object and compound now uses its collider's current shape.
    m_retired.clear();
}

// The inputs are recorded before anything can fail, so a collider that ends up with no shape still
// compares as unchanged in Sync and is not rebuilt every step.
bool PhysicsWorld::BuildShape(ColliderState& s) {
    Collider& col = *s.collider;
    const ColliderGeometry g = col.geometry();
    const Vector3 scale = s.transform->lossyScale();
    s.geometry = g;
    s.center = col.center;
    s.scale = scale;
    s.builtForBody = s.owner != nullptr;
    // The signed scale is used here, so mirroring moves the center too: center (1, 0, 0) with
    // scale (-2, 1, 1) gives (-2, 0, 0). Rotation is left to the pose this is combined with.
    s.offset = ToBt(Vector3::Scale(col.center, scale));
    // The mesh buffers are retired along with the shape, because the triangle array holds bare
    // pointers into them. Moving a vector keeps its buffer at the same address, so those pointers
    // stay good.
    if (s.shape) {
        // A trigger's or static collider's object and a body's compound still point at the old
        // shape until RebuildStructure re-points them (callers rebuild the structure after every new shape).
        m_retired.push_back({std::move(s.meshVertices), std::move(s.meshIndices), std::move(s.meshArray),
                             std::move(s.shape)});
    }
    s.shape.reset();
    s.meshArray.reset();
    // A moved-from vector has unspecified contents, so both are emptied before being filled again.
    s.meshVertices.clear();
    s.meshIndices.clear();
    // Sizes use the absolute scale, as a mirrored object would otherwise get negative extents.
    const Vector3 as(std::abs(scale.x), std::abs(scale.y), std::abs(scale.z));
    // The floor keeps a flattened or zero-sized shape from degenerating. With kMin as the first
    // argument, std::max also returns it when the other value is NaN.
    constexpr float kMin = 0.001f;

    switch (g.kind) {
    case ColliderGeometry::Kind::Box: {
        const btVector3 half(std::max(kMin, 0.5f * std::abs(g.size.x) * as.x),
                             std::max(kMin, 0.5f * std::abs(g.size.y) * as.y),
                             std::max(kMin, 0.5f * std::abs(g.size.z) * as.z));
        // Half extents of (1, 0.02, 1) give a margin of 0.01; from a smallest half extent of 0.08
        // upwards it is 0.04.
        auto box = std::make_unique<btBoxShape>(half);
        // Bullet keeps the margin inside the box; small boxes need a small one.
        box->setMargin(std::min(btScalar(0.04), btScalar(0.5) * half[half.minAxis()]));
        s.shape = std::move(box);
        break;
    }
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    case ColliderGeometry::Kind::Sphere:
        s.shape = std::make_unique<btSphereShape>(
            std::max(kMin, std::abs(g.radius) * std::max({as.x, as.y, as.z})));
        break;
    // Height is measured over the caps, while Bullet wants the distance between the cap centres.
    // Radius 0.5 and height 2 give 1; height 0.5 would give -0.5 and is held at 0, which leaves a
    // ball. The wider of the two cross axes scales the radius.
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
        // Triggers on a body get the hull as well, since only ownership is asked here, not
        // isTrigger.
        const bool hull = g.convex || s.owner != nullptr;
        // Without this check the same line would return with each rebuild, because
        // RebuildStructure retries colliders that have no shape.
        auto report = [&](const std::string& why, bool developer = false) {
            if (s.reported && s.reportedMesh == mesh && s.reportedMeshVersion == g.meshVersion)
                return;
            s.reported = true;
            s.reportedMesh = mesh;
            s.reportedMeshVersion = g.meshVersion;
            const std::string line = "MeshCollider on '" + ObjectName(col) + "': " + why;
            if (developer)
                Debug::LogDeveloper(line);
            else
                Debug::Log(line);
        };
        if (!mesh) {
            // A note, not a fault: a track piece's collider waits for the mesh its builder makes.
            report("no mesh; it collides with nothing", true);
            break;
        }
        // A hull needs only points; a triangle mesh needs at least one whole triangle.
        if (mesh->vertices.empty() || (!hull && mesh->triangles.size() < 3)) {
            report("the mesh is empty; it collides with nothing");
            break;
        }
        // Bullet follows indices without checking them, so a bad one would read outside the vertex
        // buffer. A hull never looks at the triangles and skips this test.
        if (!hull && !mesh->IsValid()) {
            report("the mesh has triangle indices outside its vertices; it collides with nothing");
            break;
        }
        if (hull) {
            if (!g.convex)
                report("a non-convex mesh cannot move with a Rigidbody; using its convex hull");
            // Passing false to addPoint puts off the bounds update, which is then done once for
            // all points. The margin lies outside a hull's points, so it is kept small.
            auto shape = std::make_unique<btConvexHullShape>();
            for (const Vector3& v : mesh->vertices)
                shape->addPoint(ToBt(Vector3::Scale(v, scale)), false);
            shape->recalcLocalAabb();
            shape->optimizeConvexHull();
            shape->setMargin(btScalar(0.01));
            s.shape = std::move(shape);
        } else {
            // The scale is baked into the vertices, which is why a change of scale needs a new
            // shape.
            s.meshVertices.reserve(mesh->vertices.size() * 3);
            for (const Vector3& v : mesh->vertices) {
                const Vector3 p = Vector3::Scale(v, scale);
                s.meshVertices.insert(s.meshVertices.end(), {p.x, p.y, p.z});
            }
            // Leftover indices that form no triangle are dropped: 8 indices become 6.
            s.meshIndices.assign(mesh->triangles.begin(), mesh->triangles.end() - mesh->triangles.size() % 3);
            // This array copies nothing. The two vectors must not be resized or freed while the
            // shape is in use.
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

// The object itself is kept for reuse; calling this again, or before there is an object, does no
// harm.
void PhysicsWorld::RemoveObject(ColliderState& s) {
    if (s.object && s.objectInWorld)
        m_world->removeCollisionObject(s.object.get());
    s.objectInWorld = false;
}

// The object always leaves the world and enters again, even if little changed, so that Bullet
// forms and filters its pairs anew with the current shape, flags and layers.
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
    // The pointer stays valid as m_colliders grows, because each state record is allocated on its
    // own.
    o.setUserPointer(&s.info);
    if (s.owner) {
        // A trigger on a body: a kinematic object that follows it.
        o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet tests a pair only when at least one side is active. A trigger that follows a body
        // therefore stays awake, while static objects below count as asleep.
        o.forceActivationState(DISABLE_DEACTIVATION);
        o.setWorldTransform(ObjectPose(*s.owner) * s.inBody);
    } else {
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            (s.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o.forceActivationState(ISLAND_SLEEPING);
        SetStaticPose(s);
    }
    o.setInterpolationWorldTransform(o.getWorldTransform());
    // Bullet's own groups let everything through; the layer rules travel in the ObjectInfo
    // instead.
    m_world->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.objectInWorld = true;
}

// The transform's scale is absent from the pose because the shape and offset already contain it.
// While the object is outside the world its bounds are left alone; adding it computes them.
void PhysicsWorld::SetStaticPose(ColliderState& s) {
    if (!s.object)
        return;
    const Transform* t = s.transform;
    s.object->setWorldTransform(ToBt(t->position(), t->rotation()) * Translation(s.offset));
    if (s.objectInWorld)
        m_world->updateSingleAabb(s.object.get());
}

// The result is relative to the owner's object, not its centre of mass, and in world units. With
// an unrotated body at (0, 1, 0), a child at (0, 1, 2) gets (0, 0, 2) plus its offset. A collider
// on the body's own object keeps an exact identity, free of rounding. The owner must not be null.
void PhysicsWorld::ComputeInBody(ColliderState& s, btTransform& out) const {
    const Transform* ct = s.transform;
    const Transform* bt = s.owner->rigidbody->transform();
    btTransform rel = btTransform::getIdentity();
    if (ct != bt) {
        const Quaternion inv = Quaternion::Inverse(bt->rotation());
        rel.setOrigin(ToBt(inv * (ct->position() - bt->position())));
        rel.setRotation(ToBt((inv * ct->rotation()).normalized()));
    }
    out = rel * Translation(s.offset);
}

// The wheel's scale counts through TransformPoint, but the body's scale is not divided out, so the
// mount is in world units. Without an owner the old value stays.
void PhysicsWorld::ComputeWheelMount(WheelState& w) const {
    if (!w.owner)
        return;
    const Transform* wt = w.wheel->transform();
    const Transform* bt = w.owner->rigidbody->transform();
    w.mountInBody =
        ToBt(Quaternion::Inverse(bt->rotation()) * (wt->TransformPoint(w.wheel->center) - bt->position()));
}

// A layer outside 0 to 31 gets empty bits and an empty mask. Changing the info does not touch
// pairs that already exist; Sync compares before and after and puts the object back into the
// world.
void PhysicsWorld::UpdateLayers(ColliderState& s) {
    const int layer = s.gameObject->layer();
    const uint32_t mask = layer >= 0 && layer < 32 ? ProjectSettings::CollisionMask(layer) : 0u;
    if (layer == s.layer && mask == s.collideMask)
        return;
    s.layer = layer;
    s.collideMask = mask;
    s.info.layerBits = LayerBit(layer);
    s.info.collideMask = mask;
}

// Bullet sees one object per body, so it carries the union: solids on layers 3 and 5 give 8 | 32 =
// 40. This may admit more than a single collider would, and ResolveCollider finds the part
// concerned.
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
    // Read with the old centre of mass, before it is replaced below, so the object stays put. If
    // the centre goes from (0, 0, 0) to (0, -1, 0) on an unrotated body at (0, 5, 0), only
    // Bullet's pose moves, to (0, 4, 0).
    const btTransform objectPose = ObjectPose(b);
    Rigidbody& rb = *b.rigidbody;
    b.centerOfMass = rb.centerOfMass;
    b.isKinematic = rb.isKinematic;
    const btTransform toCom = Translation(-ToBt(b.centerOfMass));
    // The body must let go of the old compound before that is destroyed.
    b.body->setCollisionShape(&b.empty);
    b.compound.reset();
    if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            // The child index equals the position in solids; ResolveCollider depends on this to
            // turn a hit part back into its collider.
            b.solids[i]->childIndex = static_cast<int>(i);
            b.compound->addChildShape(toCom * b.solids[i]->inBody, b.solids[i]->shape.get());
        }
        b.body->setCollisionShape(b.compound.get());
    }
    const btTransform pose = objectPose * Translation(ToBt(b.centerOfMass));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    // Forced, since inertia depends on the new compound even when the mass is the same. The
    // compound and isKinematic must be set by now, as both are read there.
    ApplyBodySettings(b, true);

    // Sweep fast bodies so that they cannot pass through thin ground in one step.
    if (b.compound) {
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 extent = hi - lo;
        // A smallest extent of 0.4 gives a radius of 0.2: sweeping starts above 0.1 units of
        // motion in a step, with a sphere of 0.16 that fits inside the body.
        const btScalar radius = btScalar(0.5) * extent[extent.minAxis()];
        b.body->setCcdMotionThreshold(radius * btScalar(0.5));
        b.body->setCcdSweptSphereRadius(radius * btScalar(0.8));
    } else {
        // A threshold of 0 turns the sweep off.
        b.body->setCcdMotionThreshold(0);
    }
    RefreshBodyLayers(b);
    m_world->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Adding a body gives it the world's gravity, so the body's own choice has to come afterwards.
    b.body->setGravity(rb.useGravity && !rb.isKinematic ? m_gravity : btVector3(0, 0, 0));
    b.inWorld = true;
    b.shapeDirty = false;
    UpdateFollowers(b);
}

void PhysicsWorld::ApplyBodySettings(BodyState& b, bool force) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    // The raw value is remembered, so a mass of 0 that stays 0 is not applied again at each step.
    if (force || rb.mass != b.mass) {
        b.mass = rb.mass;
        float mass = rb.mass;
        // Written this way round so that NaN is caught as well as zero and negative values.
        if (!(mass > 0)) {
            if (!b.massReported)
                Debug::Log("Rigidbody on '" + ObjectName(rb) + "': mass must be above 0; using 0.001 kg");
            b.massReported = true;
            mass = 0.001f;
        }
        if (b.isKinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            // Setting a mass of 0 makes Bullet flag the body as static, so that flag is cleared
            // after the call, not before.
            body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            btVector3 inertia(1, 1, 1);
            // Without colliders there is no shape to measure. For the ball, 2/5 * m * r² with r =
            // 0.5 is 0.1 * m, so 10 kg gives 1 on each axis.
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
        // A factor of 0 cancels what forces and impulses add along that world axis. WriteBack
        // multiplies the velocities by the same factors.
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
    // During a structure rebuild this runs before UpdateColliderObject, so a new trigger may have
    // no object yet; it gets its pose when the object is made.
    for (ColliderState* c : b.triggers)
        if (c->object) {
            c->object->setWorldTransform(objectPose * c->inBody);
            if (c->objectInWorld)
                m_world->updateSingleAabb(c->object.get());
        }
}

// ------------------------------------------------------------------------- sync

void PhysicsWorld::Sync() {
    // Done first, so that the loops below work with current owners.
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
        // Both change how the body is built, so the settings wait for the forced pass in
        // RebuildBodyShape.
        if (rb.isKinematic != b.isKinematic || rb.centerOfMass != b.centerOfMass)
            b.shapeDirty = true;
        else
            ApplyBodySettings(b, false);
        b.body->setGravity(rb.useGravity && !b.isKinematic ? m_gravity : btVector3(0, 0, 0));
        const Transform* t = rb.transform();
        if (!t->hasChanged)
            continue;
        // This uses the centre of mass Bullet still has, not a newly set one. RebuildBodyShape
        // later takes the same value out again to find the object's pose.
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
        Transform* t = c.transform;
        const bool moved = t->hasChanged;
        // An unmoved transform keeps its recorded scale, which saves walking up the parents each
        // step.
        const Vector3 scale = moved ? t->lossyScale() : c.scale;
        if (!Unchanged(col.geometry(), c.geometry) || !Unchanged(col.center, c.center) ||
            !Unchanged(scale, c.scale)) {
            BuildShape(c);
            m_structureDirty = true;
        }
        // Kept aside because UpdateLayers overwrites both.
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
            // When the whole body moves, its children are flagged as moved too, but their relative
            // pose is the same and the compound can stay. Only a real shift inside the body gets
            // past this test.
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

    // A structure rebuild already covers every body, so single bodies are rebuilt only without
    // one.
    if (m_structureDirty)
        RebuildStructure();
    else
        for (auto& b : m_bodies)
            if (b->shapeDirty)
                RebuildBodyShape(*b);

    for (auto& w : m_wheels)
        if (w->wheel->transform()->hasChanged)
            ComputeWheelMount(*w);

    // The flags are cleared only now because a body, its collider and a wheel may share one
    // transform. Clearing them inside the loops above would hide the move from whichever comes
    // later.
    for (auto& b : m_bodies)
        b->rigidbody->transform()->hasChanged = false;
    for (auto& c : m_colliders)
        c->transform->hasChanged = false;
    for (auto& w : m_wheels)
        w->wheel->transform()->hasChanged = false;
}

// Pending shape changes alter mass and inertia, so they need the full Sync; otherwise comparing
// this body's own settings is enough and much cheaper.
void PhysicsWorld::PrepareBody(BodyState& b) {
    if (m_structureDirty || b.shapeDirty)
        Sync();
    else
        ApplyBodySettings(b, false);
}
