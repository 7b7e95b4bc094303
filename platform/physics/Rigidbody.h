#pragma once
// A simulated body. Colliders on its object and on its children (up to a nested Rigidbody)
// make up its shape; the physics step moves the object's transform. Setting the transform's
// pose from code teleports the body (velocity is kept).
//
// Angles are degrees; angularVelocity is radians per second (world axes). Bodies never sleep.

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

enum class ForceMode {
    Force,          // newtons, spread over the next step (mass matters)
    Acceleration,   // metres per second squared, spread over the next step (mass ignored)
    Impulse,        // newton seconds, changes the velocity at once (mass matters)
    VelocityChange, // metres per second, changes the velocity at once (mass ignored)
};

// Bit flags for Rigidbody::constraints (world axes).
enum RigidbodyConstraints : int {
    RigidbodyConstraintsNone = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

struct BodyState;

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Serialized fields; changes from code take effect at the next step or query.
    float mass = 1; // kilograms, > 0
    float drag = 0; // 1/s: velocity decays as exp(-drag * t)
    float angularDrag = 0.05f;
    bool useGravity = true;   // per body: false floats
    bool isKinematic = false; // moved only by its transform; pushes dynamic bodies, feels nothing
    int constraints = RigidbodyConstraintsNone; // RigidbodyConstraints bits
    // In the object's local frame, metres (the object's scale is not applied); the body turns
    // about this point and forces through it cause no torque.
    Vector3 centerOfMass = Vector3::zero;

    Vector3 velocity() const; // world, m/s, of the centre of mass
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const; // world, rad/s
    void SetAngularVelocity(const Vector3& w);
    Vector3 worldCenterOfMass() const;

    // The body's pose (the object's origin); setting it teleports, like setting the transform.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    // Kinematic bodies: moves to the pose over the next step, so bodies in the way are pushed.
    // Dynamic bodies: the same as setting the pose.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Velocity of the body at a world point (includes the spin).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // Bodies never sleep; kept so callers written for engines that do sleep read naturally.
    void WakeUp() {}
    bool IsSleeping() const { return false; }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    friend class PhysicsWorld;
    BodyState* m_state = nullptr; // set while the body is in a physics world
    // Kept while no world holds the body, handed to it on entry.
    Vector3 m_velocity;
    Vector3 m_angularVelocity;
};
