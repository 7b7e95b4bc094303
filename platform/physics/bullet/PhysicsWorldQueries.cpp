// The physics world: ray casts.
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

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

using namespace physics_detail;

// ------------------------------------------------------------------------- queries

namespace {

// Feeds the closest-hit search behind PhysicsWorld::Raycast. RayWalker asks needsCollision about
// an object as a whole, then tests its shapes. A hit on one shape comes back through
// addSingleResult, where the single collider is checked before the hit is allowed to shorten the
// ray.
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
        // The null check matters: a static collider has no body, so without it a cast that
        // excludes nothing would skip all static colliders.
        if (m_exclude && info->body == m_exclude)
            return false;
        // For a body these bits are the union over its solid colliders, so passing here only means
        // that some part may match. addSingleResult checks the part that was hit.
        return (info->layerBits & m_mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ObjectInfo* info = InfoOf(r.m_collisionObject);
        if (!info)
            return m_closestHitFraction;
        // Shape part -1 is the mark ChildRayResult sets to say that the triangle index holds a
        // compound child number. Without the mark the index could be a real mesh triangle, so it
        // is not used as a child.
        const int child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1
                              ? r.m_localShapeInfo->m_triangleIndex
                              : -1;
        ColliderState* c = ResolveCollider(*info, child);
        // Returning the unchanged fraction leaves the ray at its old length, so a collider on an
        // unwanted layer does not hide what lies behind it.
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

// Exact ray against a box centred on the origin of its own frame. Bullet's general convex ray
// test is iterative and misses or is centimetres off on long boxes (ground slabs).
bool RayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
    // The pose only rotates and moves, so a fraction along the ray in the box's frame is the same
    // fraction in the world.
    const btVector3 a = pose.invXform(from);
    const btVector3 d = pose.invXform(to) - a;
    // The part of the ray inside the box, narrowed axis by axis and limited to the segment. With
    // half extent 1 and x going from -3 to 1, d is 4, t0 is 0.5 and t1 is 1: the hit is at
    // fraction 0.5, x = -1, with normal -x.
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these two faces never crosses them. It either stays between them or
        // misses, and dividing by d would blow up.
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
        // The comparison is strict, so a ray that starts exactly on a face and heads inwards gets
        // no axis from it and counts as starting inside.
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
        // Starts from the outer callback's fraction and flags, so that a child is tested only
        // against the nearest hit so far and with the same GJK ray test.
        m_closestHitFraction = out.m_closestHitFraction;
        m_flags = out.m_flags;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = m_child;
        btCollisionWorld::LocalRayResult mine(m_object, &info, r.m_hitNormalLocal, r.m_hitFraction);
        // Takes back whatever fraction the outer callback settled on. If it refused the collider,
        // this child's ray is not shortened either.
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
            // An axis the ray does not move along gets a huge inverse in place of a division by
            // zero.
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = d.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // A hit at fraction 0 cannot be beaten, so the remaining objects need no test.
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
                // A fresh wrapper for each child picks up the fraction left by the children before
                // it and names the right child index.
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
            // RayBox knows nothing of earlier hits, so a farther box has to be turned away here
            // before it can replace a nearer one.
            if (RayBox(pose, half, m_from, m_to, fraction, normal) && fraction < out.m_closestHitFraction) {
                btCollisionWorld::LocalRayResult r(object, nullptr, normal, fraction);
                out.addSingleResult(r, true);
            }
            return;
        }
        // The wrapper carries the child's own world pose, while the object stays the whole body,
        // which is where the callback finds its ObjectInfo.
        btCollisionObjectWrapper wrap(nullptr, shape, object, pose, -1, -1);
        btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), m_from),
                                                btTransform(btQuaternion::getIdentity(), m_to), &wrap, out);
    }

    btVector3 m_from, m_to;
    RayCallback& m_result;
};

} // namespace

// Finds the nearest accepted hit on the segment; the fraction runs from 0 at from to 1 at to. On a
// miss it returns false and leaves out untouched. The order in which the broadphase offers objects
// does not matter, since a hit is kept only if it is closer than the last.
bool PhysicsWorld::Raycast(const btVector3& from, const btVector3& to, uint32_t layerMask, bool queryTriggers,
                           const BodyState* exclude, RayResult& out) {
    RayCallback cb(from, to, layerMask, queryTriggers, exclude);
    RayWalker walker(from, to, cb);
    m_broadphase->rayTest(from, to, walker);
    if (!cb.hasHit() || !cb.hitCollider)
        return false;
    out.point = cb.m_hitPointWorld;
    // A zero normal cannot be normalized, so straight up stands in for it.
    out.normal = cb.m_hitNormalWorld.length2() > 0 ? cb.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
    out.fraction = cb.m_closestHitFraction;
    out.object = cb.m_collisionObject;
    out.collider = cb.hitCollider;
    return true;
}
