#pragma once

#include "platform/physics/Collider.h"

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2;  // end to end, caps included (at least 2 * radius)
    int direction = 1; // axis in the object's local frame: 0 x, 1 y, 2 z

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);
};
