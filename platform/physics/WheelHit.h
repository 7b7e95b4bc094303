#pragma once
// The ground contact of a raycast wheel during the last physics step.

#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

class Collider;

struct WheelHit {
    Vector3 point;       // world position of the tyre's contact with the ground
    Vector3 normal;      // unit ground normal there
    Vector3 forwardDir;  // rolling direction along the ground
    Vector3 sidewaysDir; // the axle's direction along the ground
    float force = 0;     // suspension load, newtons
    // Slip ratios: (ground speed - tyre surface speed) / max(1 m/s, |ground speed|) along each
    // direction. Negative forward slip: the wheel spins faster than the ground (accelerating);
    // positive: it turns slower (braking, skidding).
    float forwardSlip = 0;
    float sidewaySlip = 0;
    Ref<Collider> collider;
};
