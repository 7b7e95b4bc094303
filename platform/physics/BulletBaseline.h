#pragma once
// The benchmarks' reference: a car on a track built straight on Bullet, with none of our layer
// around it: one rigid body, an optional sensor box that follows it (a kinematic object without
// contact response, as a trigger on a body is in our world), four plain ray casts that skip the
// car, spring forces and a push along the car's forward axis while a wheel is down. It lives
// here because only this library may see Bullet's headers.

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <memory>

class Mesh;

class BulletBaseline {
public:
    struct CarSetup {
        Vector3 start;
        float mass = 1000;
        Vector3 centerOfMass; // from the car's origin
        Vector3 boxSize{1.8f, 0.6f, 3.6f};
        Vector3 boxCenter{0, 0.2f, 0}; // from the car's origin
        Vector3 sensorSize;            // zero: no sensor
        Vector3 sensorCenter;
        float angularDamping = 0;     // Bullet's factor per second
        bool sweepFastMotion = false; // Bullet's continuous collision, sized as our world sizes it
        Vector3 wheelMounts[4] = {
            {-0.8f, -0.3f, 1.3f}, {0.8f, -0.3f, 1.3f}, {-0.8f, -0.3f, -1.3f}, {0.8f, -0.3f, -1.3f}};
        float radius = 0.35f, travel = 0.3f, spring = 35000, damper = 4500, target = 0.5f;
        float driveForce = 1700; // per wheel, along the car's forward axis while grounded
        float topSpeed = 0;      // m/s along the forward axis where the push stops; 0: no limit
    };

    BulletBaseline(const Mesh& track, const CarSetup& car);
    ~BulletBaseline();
    BulletBaseline(const BulletBaseline&) = delete;
    BulletBaseline& operator=(const BulletBaseline&) = delete;

    void Step(float dt, bool push = true); // push: drive the grounded wheels this step
    Vector3 carPosition() const;           // the car's origin
    void SetCarPosition(const Vector3& p); // a teleport: the velocity stays
    void SetCarPose(const Vector3& origin, const Quaternion& rotation, const Vector3& velocity);
    // A static box of a metre: how the cost grows with static objects.
    void AddStaticBox(const Vector3& at);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
