/*
 * Keeps the global simulation settings and answers ray casts by handing them to the current world
 * in Bullet's types, then translating the result back.
 */
#include "platform/physics/Physics.h"

#include "platform/core/StaticReset.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletMath.h"
#include "platform/physics/bullet/PhysicsWorld.h"

#include <cmath>

bool Physics::autoSimulation = true;
Vector3 Physics::gravity{0, -9.81f, 0};

namespace {
void ResetPhysics() {
    Physics::autoSimulation = true;
    Physics::gravity = Vector3(0, -9.81f, 0);
}
// Registers the reset during static initialisation; the comma expression only supplies a value for
// the variable.
[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetPhysics), true);
} // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      RaycastHit& hit, bool queryTriggers) {
    PhysicsWorld* world = PhysicsWorld::Current();
    const Vector3 dir = direction.normalized();
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!world || dir == Vector3::zero || !(maxDistance > 0))
        return false;
    const float distance = std::min(maxDistance, MaxRayDistance);
    world->Sync();
    RayResult r;
    const btVector3 from = ToBt(origin);
    if (!world->Raycast(from, from + ToBt(dir) * distance, static_cast<uint32_t>(layerMask), queryTriggers,
                        nullptr, r))
        return false;
    hit.point = FromBt(r.point);
    hit.normal = FromBt(r.normal);
    // The fraction refers to the shortened ray, and dir is unit length: 0.25 of a 40 m ray is 10
    // m.
    hit.distance = static_cast<float>(r.fraction) * distance;
    hit.collider = r.collider->ref;
    // Static colliders have no owner, hence the empty reference.
    hit.rigidbody = r.collider->owner ? r.collider->owner->ref : Ref<Rigidbody>();
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      bool queryTriggers) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, layerMask, hit, queryTriggers);
}
