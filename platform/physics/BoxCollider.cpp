/*
 * Describes the box as a ColliderGeometry snapshot, leaving unrelated fields at their defaults,
 * and registers its size.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Reflector.h"

ColliderGeometry BoxCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Box;
    g.size = size;
    return g;
}

void BoxCollider::Reflect(Reflector& r) {
    r.Base("Collider");
    r.Field("size", &BoxCollider::size);
}
