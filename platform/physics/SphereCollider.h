#pragma once

#include "platform/physics/Collider.h"

class SphereCollider final : public Collider {
public:
    float radius = 0.5f; // scaled by the largest axis of the transform's scale

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);
};
