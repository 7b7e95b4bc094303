#pragma once
// The benchmark's reference: the same car-on-a-track scene built straight on Bullet, with four
// plain ray casts and spring forces per step and none of our layer around it. It lives here
// because only this library may see Bullet's headers.

#include "platform/math/Vector3.h"

#include <memory>

class Mesh;

class BulletBaseline {
public:
    struct CarSetup {
        Vector3 start;
        float mass = 1000;
        Vector3 boxSize{1.8f, 0.6f, 3.6f};
        Vector3 boxCenter{0, 0.2f, 0};
        Vector3 wheelMounts[4] = {
            {-0.8f, -0.3f, 1.3f}, {0.8f, -0.3f, 1.3f}, {-0.8f, -0.3f, -1.3f}, {0.8f, -0.3f, -1.3f}};
        float radius = 0.35f, travel = 0.3f, spring = 35000, damper = 4500, target = 0.5f;
        float driveForce = 1700; // per wheel, along the car's forward axis while grounded
    };

    BulletBaseline(const Mesh& track, const CarSetup& car);
    ~BulletBaseline();
    BulletBaseline(const BulletBaseline&) = delete;
    BulletBaseline& operator=(const BulletBaseline&) = delete;

    void Step(float dt);
    Vector3 carPosition() const;
    void SetCarPosition(const Vector3& p); // a teleport: the velocity stays

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
