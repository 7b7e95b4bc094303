#pragma once
// A real Bullet world in a fresh engine per test, on the physics fixture's layers, with
// helpers that build grounds, ramps and the test car.

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Mesh.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Records the trigger callbacks its object receives.
class TriggerLog : public Component {
public:
    std::vector<std::string> events; // "enter Other" / "exit Other"
    void OnTriggerEnter(Collider& other) override { events.push_back("enter " + other.gameObject()->name()); }
    void OnTriggerExit(Collider& other) override { events.push_back("exit " + other.gameObject()->name()); }
    int Count(const std::string& e) const {
        int n = 0;
        for (const auto& x : events)
            n += x == e;
        return n;
    }
};

struct TestCar {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    std::vector<RaycastWheel*> wheels; // FL, FR, RL, RR
    void Drive(float motor, float brake = 0) {
        for (RaycastWheel* w : wheels) {
            w->motorTorque = motor;
            w->brakeTorque = brake;
        }
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr int kGround = 8, kCarBoom = 9, kCar = 11, kGhost = 20, kApart = 21;

    void SetUp() override {
        Debug::SetEchoToStderr(false);
        RegisterPhysicsComponents();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_TEST_FIXTURES "/physics";
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<PhysicsModule>());
        physics = engine->FindModule<PhysicsModule>();
    }
    void TearDown() override {
        engine.reset();
        Debug::SetEchoToStderr(true);
    }

    // One fixed step per frame.
    void Steps(int n) { engine->RunFrames(n); }

    GameObject* StaticBox(const std::string& name, const Vector3& pos, const Vector3& size,
                          int layer = kGround, const Quaternion& rot = Quaternion::identity) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPositionAndRotation(pos, rot);
        go->AddComponent<BoxCollider>()->size = size;
        return go;
    }
    // A wide flat ground whose top is at height y.
    GameObject* Ground(float y = 0) { return StaticBox("Ground", {0, y - 0.5f, 0}, {20, 1, 400}); }
    // A ramp rising along +z at the given angle, its top surface through the origin.
    GameObject* Ramp(float degrees) {
        const Quaternion rot = Quaternion::Euler(-degrees, 0, 0);
        return StaticBox("Ramp", rot * Vector3(0, -0.5f, 0), {20, 1, 400}, kGround, rot);
    }
    GameObject* Ball(const std::string& name, const Vector3& pos, float radius = 0.5f, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(pos);
        go->AddComponent<SphereCollider>()->radius = radius;
        go->AddComponent<Rigidbody>();
        return go;
    }

    // The fixture car (Cars/TestCar), standing on a surface of the given slope with its
    // wheels just clear of it at distance s along the slope.
    TestCar Car(float slopeDegrees = 0, float s = 0, float lift = 0.8f) {
        const Quaternion rot = Quaternion::Euler(-slopeDegrees, 0, 0);
        GameObject* go = InstantiatePath("Cars/TestCar");
        EXPECT_NE(go, nullptr);
        TestCar car;
        if (!go)
            return car;
        go->transform()->SetPositionAndRotation(rot * Vector3(0, lift, s), rot);
        car.root = go;
        car.body = go->GetComponent<Rigidbody>();
        car.wheels = go->GetComponentsInChildren<RaycastWheel>();
        return car;
    }

    // Distance along the slope and height above it of a point.
    static float Along(float slopeDegrees, const Vector3& p) {
        return Vector3::Dot(p, Quaternion::Euler(-slopeDegrees, 0, 0) * Vector3::forward);
    }

    std::unique_ptr<Engine> engine;
    PhysicsModule* physics = nullptr;
};
