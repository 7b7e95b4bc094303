/*
 * Checks how a Rigidbody answers to forces, torques, axis constraints, gravity, teleports,
 * kinematic moves and a stopped simulation. The tests build a small scene, advance it with Steps
 * or RunSeconds, and compare velocity and pose with figures worked out by hand. Time passes only
 * inside those two calls, so an assertion placed between a change and the next step sees just what
 * takes effect at once. Physics::autoSimulation and the time scale are global switches, and a test
 * that turns one off turns it back on before it ends.
 */
#include "PhysicsFixture.h"

#include <cmath>

namespace {

// One body of known mass, no gravity, no drag, floating in empty space.
Rigidbody* FloatingBox(float mass) {
    GameObject* go = GameObject::Create("Box");
    go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->useGravity = false;
    rb->angularDrag = 0;
    return rb;
}

struct ForceCase {
    ForceMode mode;
    float expectedVelocity; // after one 1/60 s step, for 6 units along x on a 2 kg body
};

} // namespace

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    const float dt = Time::fixedDeltaTime();
    // Mass divides the push for Force and Impulse only, and time multiplies it for Force and
    // Acceleration only. With dt = 1/60 the four rows come to 0.05, 0.1, 3 and 6 m/s.
    const ForceCase cases[] = {
        {ForceMode::Force, 6.0f / 2.0f * dt},
        {ForceMode::Acceleration, 6.0f * dt},
        {ForceMode::Impulse, 6.0f / 2.0f},
        {ForceMode::VelocityChange, 6.0f},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = FloatingBox(2);
        Steps(1);
        rb->AddForce({6, 0, 0}, c.mode);
        if (c.mode == ForceMode::Impulse || c.mode == ForceMode::VelocityChange)
            EXPECT_NEAR(rb->velocity().x, c.expectedVelocity, 1e-4f) << "instant modes act before the step";
        else
            EXPECT_NEAR(rb->velocity().x, 0, 1e-6f) << "continuous modes wait for the step";
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedVelocity, 1e-4f);
        Steps(1); // a force acts for one step only
        EXPECT_NEAR(rb->velocity().x, c.expectedVelocity, 1e-4f);
        // FloatingBox sets no position, so the next case's box appears in the same place; this one
        // has to be gone first or the two would overlap.
        DestroyImmediate(rb->gameObject());
    }
}

TEST_F(PhysicsTest, TorqueModesAndForceAtPosition) {
    Rigidbody* rb = FloatingBox(6); // unit cube: inertia 6 * (1 + 1) / 12 = 1 about each axis
    Steps(1);
    // Angular impulse over inertia: 2 / 1 = 2 rad/s, there before any step runs.
    rb->AddTorque({0, 0, 2}, ForceMode::Impulse);
    EXPECT_NEAR(rb->angularVelocity().z, 2.0f, 1e-3f);
    rb->SetAngularVelocity(Vector3::zero);
    rb->AddTorque({0, 0, 3}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->angularVelocity().z, 3.0f, 1e-4f);
    rb->SetAngularVelocity(Vector3::zero);
    // Like a continuous force, this waits for the step: 4 rad/s² over 1/60 s gives about 0.067
    // rad/s.
    rb->AddTorque({4, 0, 0}, ForceMode::Acceleration);
    Steps(1);
    EXPECT_NEAR(rb->angularVelocity().x, 4.0f * Time::fixedDeltaTime(), 1e-3f);

    // A push off the centre both moves and spins the body.
    rb->SetAngularVelocity(Vector3::zero);
    rb->SetVelocity(Vector3::zero);
    // The linear part is 6 / 6 kg = 1 m/s along z. The lever of 1 m along y turns the same impulse
    // into 6 units of angular impulse about x, which over an inertia of 1 is far above the bound
    // of 1 checked below.
    rb->AddForceAtPosition({0, 0, 6}, rb->worldCenterOfMass() + Vector3(0, 1, 0), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
    EXPECT_GT(std::abs(rb->angularVelocity().x), 1.0f);
}

TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
    Ground();
    Rigidbody* rb = Ball("Ball", {0, 3, 0})->GetComponent<Rigidbody>();
    // Leaves movement along y and z and rotation about x, just what a ball needs to fall and then
    // roll along z.
    rb->constraints = FreezePositionX | FreezeRotationY | FreezeRotationZ;
    Steps(1);
    rb->AddForce({5, 0, 5}, ForceMode::VelocityChange);
    rb->AddTorque({1, 1, 1}, ForceMode::VelocityChange);
    // Frozen axes are compared exactly, since a constraint must remove the whole component and not
    // merely damp it; the free axes get a tolerance.
    EXPECT_EQ(rb->velocity().x, 0.0f);
    EXPECT_NEAR(rb->velocity().z, 5.0f, 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().x, 1.0f, 1e-4f);
    EXPECT_EQ(rb->angularVelocity().y, 0.0f);
    EXPECT_EQ(rb->angularVelocity().z, 0.0f);
    // Two seconds at 5 m/s would cover 10 m, so the 3 m asked for below leaves room for what the
    // landing and rolling take away.
    Steps(120); // falls, lands, rolls along z
    EXPECT_EQ(rb->transform()->position().x, 0.0f);
    EXPECT_GT(rb->transform()->position().z, 3.0f);
    EXPECT_EQ(rb->transform()->right(), Vector3::right) << "turned about x only";

    // The assignment replaces the whole mask, so the rotation axes are free again and only
    // velocity and position are checked from here on.
    rb->constraints = FreezePosition;
    rb->SetVelocity({1, 1, 1});
    const Vector3 p = rb->transform()->position();
    Steps(30);
    EXPECT_EQ(rb->velocity(), Vector3::zero);
    EXPECT_EQ(rb->transform()->position(), p);
}

TEST_F(PhysicsTest, GravityIsPerBody) {
    Rigidbody* falls = Ball("Falls", {0, 10, 0})->GetComponent<Rigidbody>();
    Rigidbody* floats = Ball("Floats", {5, 10, 0})->GetComponent<Rigidbody>();
    floats->useGravity = false;
    // One second of free fall gives 9.81 m/s and a drop of 4.905 m. Adding up velocity step by
    // step can shift that drop by about 9.81 / 120 = 0.08 m, which the 0.2 m tolerance takes in.
    engine->RunSeconds(1);
    EXPECT_NEAR(falls->velocity().y, -9.81f, 0.05f);
    EXPECT_NEAR(falls->transform()->position().y, 10 - 0.5f * 9.81f, 0.2f);
    EXPECT_EQ(floats->velocity(), Vector3::zero);
    EXPECT_EQ(floats->transform()->position(), Vector3(5, 10, 0));

    // Switching mid-flight: the falling one keeps its speed and stops accelerating.
    falls->useGravity = false;
    const float vy = falls->velocity().y;
    engine->RunSeconds(0.5);
    EXPECT_NEAR(falls->velocity().y, vy, 1e-3f);
    floats->useGravity = true;
    // Half a second of gravity gives about -4.9 m/s, starting from a body that was still at rest.
    engine->RunSeconds(0.5);
    EXPECT_LT(floats->velocity().y, -4.0f);
}

TEST_F(PhysicsTest, SettingThePoseTeleportsAndKeepsVelocity) {
    GameObject* go = Ball("Ball", {0, 5, 0});
    auto* rb = go->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 3});
    Steps(10);
    go->transform()->SetPosition({0, 5, 100});
    EXPECT_EQ(rb->position(), Vector3(0, 5, 100)) << "a pose set from code is visible at once";
    EXPECT_TRUE(Physics::Raycast({0, 20, 100}, Vector3::down, 30, Physics::AllLayers))
        << "ray casts see it too";
    Steps(1);
    // The teleport keeps the 3 m/s, so one step adds 3 / 60 = 0.05 m to the new place.
    EXPECT_NEAR(go->transform()->position().z, 100 + 3 * Time::fixedDeltaTime(), 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 3, 1e-4f);

    // The same through the body, and for a child of a moved parent.
    rb->SetPosition({0, 5, -50});
    Steps(1);
    EXPECT_NEAR(go->transform()->position().z, -50 + 3 * Time::fixedDeltaTime(), 1e-3f);
    GameObject* parent = GameObject::Create("Parent");
    go->transform()->SetParent(parent->transform());
    parent->transform()->SetPosition({0, 0, 10});
    Steps(1);
    // The body stood at -49.95, the parent carries it 10 m forward, and this step adds 0.05 m
    // more: -39.9, which is -40 plus two steps of travel.
    EXPECT_NEAR(go->transform()->position().z, -40 + 6 * Time::fixedDeltaTime(), 1e-3f);
}

TEST_F(PhysicsTest, NothingMovesWhileAutoSimulationIsOff) {
    Ground();
    GameObject* ball = Ball("Ball", {0, 3, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    Physics::autoSimulation = false;
    rb->AddForce({0, 0, 1000}, ForceMode::Force); // dropped: no step takes it
    engine->RunSeconds(1);
    EXPECT_EQ(ball->transform()->position(), Vector3(0, 3, 0));
    EXPECT_EQ(rb->velocity(), Vector3::zero);
    EXPECT_EQ(physics->stepCount(), 0u);
    Physics::autoSimulation = true;
    Steps(1);
    // One step and not sixty-one: the second spent switched off is not caught up.
    EXPECT_EQ(physics->stepCount(), 1u);
    EXPECT_NEAR(rb->velocity().z, 0, 1e-6f) << "forces added while off do not pile up";
    EXPECT_LT(ball->transform()->position().y, 3.0f);
}

// Counts FixedUpdate calls, so a halted clock can be checked from a component's side as well as
// from the world's own step count.
class FixedCounter : public Component {
public:
    int fixedUpdates = 0;
    void FixedUpdate() override { ++fixedUpdates; }
};

TEST_F(PhysicsTest, TimeScaleZeroRunsNoStep) {
    GameObject* ball = Ball("Ball", {0, 3, 0});
    auto* counter = ball->AddComponent<FixedCounter>();
    Steps(2);
    const uint64_t steps = physics->stepCount();
    const Vector3 p = ball->transform()->position();
    Time::SetTimeScale(0);
    engine->RunSeconds(2);
    EXPECT_EQ(physics->stepCount(), steps);
    EXPECT_EQ(counter->fixedUpdates, 2);
    EXPECT_EQ(ball->transform()->position(), p);
    Time::SetTimeScale(1);
    Steps(1);
    // Exactly one more step, so the time spent at scale zero has left no backlog.
    EXPECT_EQ(physics->stepCount(), steps + 1);
}

TEST_F(PhysicsTest, KinematicBodyPushesAndIsNotPushed) {
    Ground();
    GameObject* wall = StaticBox("Pusher", {0, 1, -2}, {4, 2, 0.5f}, 0);
    auto* kin = wall->AddComponent<Rigidbody>();
    kin->isKinematic = true;
    GameObject* ball = Ball("Ball", {0, 0.5f, 0});
    Steps(10);
    for (int i = 0; i < 60; ++i) {
        // The target is taken from the current pose, so each move needs its own step before the
        // next can add to it. Sixty moves of 0.05 m bring the wall from z = -2 to 1, with its
        // front face at 1.25.
        kin->MovePosition(wall->transform()->position() + Vector3(0, 0, 0.05f));
        Steps(1);
    }
    EXPECT_NEAR(wall->transform()->position().z, 1.0f, 1e-3f);
    EXPECT_EQ(wall->transform()->position().y, 1.0f);
    EXPECT_GT(ball->transform()->position().z, 1.2f);
}

TEST_F(PhysicsTest, SameRunGivesSamePoses) {
    // Determinism on one machine: two identical worlds, stepped alike, agree bit for bit.
    auto run = [this] {
        // The old engine is let go before SetUp builds the fixture again, so bodies of the first
        // run cannot turn up in the second.
        engine = nullptr;
        SetUp();
        Ramp(10);
        for (int i = 0; i < 5; ++i)
            Ball("Ball" + std::to_string(i), {0.1f * i, 2.0f + i, 3.0f * i});
        engine->RunSeconds(3);
        std::vector<float> out;
        for (auto* rb : FindObjectsOfType<Rigidbody>()) {
            const Vector3 p = rb->transform()->position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    const std::vector<float> a = run();
    const std::vector<float> b = run();
    // Five balls with three coordinates each. The comparison that follows is by position in the
    // list, so the order in which FindObjectsOfType returns the bodies has to repeat too.
    ASSERT_EQ(a.size(), 15u);
    EXPECT_EQ(a, b);
}
