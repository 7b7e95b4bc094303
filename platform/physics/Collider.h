#pragma once
// Base of the collision shapes. A collider on an object with a Rigidbody, or below one, is part
// of that body; otherwise it is static (it still follows its transform when moved from code).
// The object's layer decides what it meets (the layer matrix of ProjectSettings) and which ray
// casts see it. The transform's scale applies to the shape.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

#include <cstdint>

class Mesh;
class Rigidbody;
struct ColliderState;

// The shape a collider asks for; compared every step to notice edits from code.
struct ColliderGeometry {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vector3 size;      // box: full extents
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule: full height, caps included
    int direction = 1; // capsule axis: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool convex = false;
    bool operator==(const ColliderGeometry&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    // A trigger reports OnTriggerEnter/Exit and pushes nothing.
    bool isTrigger = false;
    Vector3 center = Vector3::zero; // shape offset in the object's local frame

    // The body this collider belongs to; null for a static collider.
    Rigidbody* attachedRigidbody() const;

    virtual ColliderGeometry geometry() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

protected:
    Collider();

private:
    friend class PhysicsWorld;
    ColliderState* m_state = nullptr; // set while the collider is in a physics world
};
