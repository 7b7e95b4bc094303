#pragma once
// Small helpers the physics world's source files share (internal to platform/physics/bullet).

#include "platform/physics/bullet/BulletMath.h"
#include "platform/physics/bullet/PhysicsWorld.h"

#include <cstdint>

namespace physics_detail {

inline uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

inline const ObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr;
}

// The collider behind a part of a collision object; index is the compound child for bodies.
inline ColliderState* ResolveCollider(const ObjectInfo& info, int index) {
    if (info.kind != ObjectKind::Body)
        return info.collider;
    const auto& solids = info.body->solids;
    if (solids.size() == 1)
        return solids[0];
    if (index >= 0 && static_cast<size_t>(index) < solids.size())
        return solids[static_cast<size_t>(index)];
    return nullptr;
}

inline btTransform Translation(const btVector3& v) {
    return btTransform(btQuaternion::getIdentity(), v);
}

// Where the body's object is: Bullet keeps the body at its centre of mass.
inline btTransform ObjectPose(const BodyState& b) {
    return b.body->getWorldTransform() * Translation(-ToBt(b.centerOfMass));
}

} // namespace physics_detail
