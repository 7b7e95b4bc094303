#pragma once
// A wheel made of a ray cast, on a child of a Rigidbody's object (the car). Each physics step
// it casts from its mount point (its position plus center) along the car's down axis. The
// suspension pushes the car up at the contact with a spring and a damper; the tyre pushes it
// along the ground with whatever force makes the tyre roll without slipping, up to the grip
// limit forwardFriction * load (sideways likewise with sidewaysFriction). Motor and brake
// torques act on the wheel's spin, and the tyre's reaction feeds back into it.
//
// Spin (angularVelocity) is radians per second about the car's local x axis; positive rolls
// the car forward (+z). Angles are degrees.

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/WheelHit.h"

#include <cstdint>

class Rigidbody;

struct WheelState;

class RaycastWheel final : public Component {
public:
    RaycastWheel();
    ~RaycastWheel() override;

    // Tuning (serialized).
    float radius = 0.5f;             // metres
    float mass = 20;                 // kilograms; the spin inertia is mass * radius^2 / 2
    float suspensionDistance = 0.3f; // metres of spring travel below the mount point
    float spring = 35000;            // N/m
    float damper = 4500;             // N s/m
    float targetPosition = 0.5f;     // 0..1 of the travel: where the spring alone holds no load
    float forwardFriction = 1;       // grip along the rolling direction, times the load
    float sidewaysFriction = 1;      // grip along the axle, times the load
    float rollingResistance = 0.02f; // resisting torque, times load * radius
    // Extra resisting torque (times load * radius) while no motor torque is applied and the
    // wheel is all but stopped, so a car left alone on a gentle slope stays put.
    float standstillFriction = 0.3f;
    // Tyre forces act this far above the contact, along the suspension (0: at the contact).
    float forceAppPointDistance = 0;
    Vector3 center = Vector3::zero; // mount point offset in the wheel's local frame
    int layerMask = ~0;             // layers the wheel rolls on
    bool ignoreCarLayer = true;     // also skip the car's own layer (its own colliders always are)

    // Driving inputs, newton metres, read every step.
    float motorTorque = 0;
    float brakeTorque = 0; // opposes the spin, never reverses it

    float angularVelocity() const { return m_angularVelocity; }
    void SetAngularVelocity(float radiansPerSecond) { m_angularVelocity = radiansPerSecond; }
    float rpm() const;

    bool isGrounded() const { return m_grounded; }
    bool GetGroundHit(WheelHit& hit) const;
    // Distance from the mount point to the wheel's centre: suspensionDistance at full droop,
    // 0 when fully compressed.
    float springLength() const { return m_springLength; }
    float GetSpringLength() const { return m_springLength; }
    bool isBottomedOut() const { return m_bottomedOut; }
    bool isOverExtended() const { return m_overExtended; }
    // Pose of the visible wheel: its centre follows the suspension, it turns with the spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

    // The rigid body the wheel belongs to: on its own object or the nearest above it. Looked up
    // again only after the hierarchy or a set of components changed.
    Rigidbody* attachedRigidbody() const;

private:
    friend class PhysicsWorld;
    mutable Ref<Rigidbody> m_body;
    mutable uint64_t m_bodyVersion = 0;
    WheelState* m_state = nullptr;
    uint64_t m_order = 0; // creation order: wheels update in it
    float m_angularVelocity = 0;
    float m_spinAngle = 0; // degrees, for the visible wheel
    float m_springLength = 0.3f;
    bool m_grounded = false;
    bool m_bottomedOut = false;
    bool m_overExtended = true;
    WheelHit m_hit;
};
