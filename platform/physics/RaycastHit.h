#pragma once
// What a ray cast found: the nearest collider along the ray.

#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

class Collider;
class Rigidbody;

struct RaycastHit {
    Vector3 point;      // world position of the hit
    Vector3 normal;     // unit surface normal at the hit, facing the ray's origin
    float distance = 0; // metres from the ray's origin
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody; // the collider's body, null for static colliders
};
