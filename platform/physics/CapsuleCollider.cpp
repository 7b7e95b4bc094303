/*
 * Copies radius, full height and axis into the snapshot that is compared to detect edits, and
 * registers the same three fields on top of Collider's own.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Reflector.h"

ColliderGeometry CapsuleCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.radius = radius;
    g.height = height;
    g.direction = direction;
    return g;
}

void CapsuleCollider::Reflect(Reflector& r) {
    r.Base("Collider");
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
    r.Field("direction", &CapsuleCollider::direction);
}
