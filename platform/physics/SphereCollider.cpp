/*
 * Describes the collider as a sphere of its unscaled radius and registers that radius under the
 * Collider base.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Reflector.h"

ColliderGeometry SphereCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    g.radius = radius;
    return g;
}

void SphereCollider::Reflect(Reflector& r) {
    r.Base("Collider");
    r.Field("radius", &SphereCollider::radius);
}
