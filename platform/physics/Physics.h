#pragma once
// The physics world's global switches and its queries.
//
// Units: metres, kilograms, seconds. Angles in this module's API are degrees, except angular
// velocities, which are radians per second (Rigidbody::angularVelocity, RaycastWheel spin).
// Layer masks are ints with bit (1 << layer) set for every layer included; ~0 is all layers.

#include "platform/math/Vector3.h"
#include "platform/physics/RaycastHit.h"

class Physics {
public:
    // When false, PhysicsModule does not step the world: bodies stay where they are, forces
    // added meanwhile are dropped, no trigger callback fires. Wheels still probe the ground
    // so their contact state matches the current poses. True at start.
    static bool autoSimulation;
    // Acceleration of every body with useGravity; (0, -9.81, 0) at start.
    static Vector3 gravity;

    static constexpr int AllLayers = ~0;
    // Longest ray cast; longer (or infinite) distances are cut to it.
    static constexpr float MaxRayDistance = 100000.0f;

    // The nearest collider on the ray from origin along direction (need not be unit length),
    // up to maxDistance, on a layer in layerMask. Triggers are ignored unless queryTriggers.
    // Ray casts see poses set from code at once, also between steps and while the simulation
    // is off. False (and hit untouched) when nothing is hit or no PhysicsModule exists.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                        RaycastHit& hit, bool queryTriggers = false);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = MaxRayDistance,
                        int layerMask = AllLayers, bool queryTriggers = false);
};
