#pragma once
// What the benchmarks' bare Bullet side is built from: the car the race spawned, as our world
// hands it to Bullet (its body box, its sensor box following the body, the same mass, centre of
// mass, damping and continuous collision, four rays from the wheel mounts with its springs, and a
// push up to its top speed), and the first road's pieces in one mesh, world space.

#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletBaseline.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "race/CarController.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"

#include <cmath>
#include <memory>
#include <vector>

inline BulletBaseline::CarSetup BaselineCar(const CarController& controller) {
    BulletBaseline::CarSetup s;
    GameObject* car = controller.gameObject();
    const Transform* root = car->transform();
    const Rigidbody* rb = car->GetComponent<Rigidbody>();
    s.start = root->position();
    s.mass = rb->mass;
    s.centerOfMass = rb->centerOfMass;
    s.angularDamping = 1 - std::exp(-rb->angularDrag); // as our world converts it
    s.sweepFastMotion = true;
    for (BoxCollider* box : car->GetComponentsInChildren<BoxCollider>()) {
        const Vector3 at = root->InverseTransformPoint(box->transform()->TransformPoint(box->center));
        if (box->isTrigger) {
            s.sensorSize = box->size;
            s.sensorCenter = at;
        } else {
            s.boxSize = box->size;
            s.boxCenter = at;
        }
    }
    const std::vector<RaycastWheel*> wheels = car->GetComponentsInChildren<RaycastWheel>();
    for (size_t i = 0; i < wheels.size() && i < 4; ++i) {
        const RaycastWheel& w = *wheels[i];
        s.wheelMounts[i] = root->InverseTransformPoint(w.transform()->TransformPoint(w.center));
        s.radius = w.radius;
        s.travel = w.suspensionDistance;
        s.spring = w.spring;
        s.damper = w.damper;
        s.target = w.targetPosition;
    }
    s.driveForce = controller.maxMotorTorque / s.radius;
    s.topSpeed = controller.maxSpeed / 3.6f;
    return s;
}

// The road the player's car drives on (the ghost's copy beside it is left out).
inline std::shared_ptr<Mesh> FirstRoadTrack(const GameCon& gc) {
    auto track = std::make_shared<Mesh>();
    for (MeshCollider* c : gc.groundManager->firstRoad->GetComponentsInChildren<MeshCollider>()) {
        if (!c->sharedMesh)
            continue;
        const int base = static_cast<int>(track->vertices.size());
        for (const Vector3& v : c->sharedMesh->vertices)
            track->vertices.push_back(c->transform()->TransformPoint(v));
        for (int i : c->sharedMesh->triangles)
            track->triangles.push_back(base + i);
    }
    track->MarkChanged();
    return track;
}
