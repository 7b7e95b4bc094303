#pragma once

#include "platform/physics/Collider.h"

class BoxCollider final : public Collider {
public:
    Vector3 size = Vector3::one; // full extents in the object's local frame

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);
};
