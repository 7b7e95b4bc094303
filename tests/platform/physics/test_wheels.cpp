// The raycast wheel on the fixture car (tests/fixtures/physics/Cars/TestCar.json): 1000 kg,
// box body 1.8 x 0.6 x 3.6 m, centre of mass 0.35 m below the origin, four wheels of radius
// 0.35 m with the default suspension (0.3 m travel, spring 35000 N/m, damper 4500 N s/m).
// Full throttle in these tests is 600 N m per wheel, all four powered (5.7 kN of drive);
// full brake 1500 N m per wheel. The figures are printed for the record.

#include "PhysicsFixture.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

constexpr float kThrottle = 600;
// At a radius of 0.35 m this is about 4290 N at each rim, more than the 2450 N of car resting on
// the wheel, so with grip near 1 g the tyre sets the limit and not the brake.
constexpr float kBrake = 1500;

// Prints the figure and also stores it in the running test's result. A key used twice within one
// test keeps only its last value there.
void Report(const std::string& key, float value) {
    std::cout << "[figure] " << key << " = " << value << "\n";
    ::testing::Test::RecordProperty(key, std::to_string(value));
}

// A strip of ground following y(z), top surface only: the thinnest thing a car can meet.
std::shared_ptr<Mesh> Strip(float z0, float z1, float step, float (*height)(float)) {
    // The height is a plain function pointer, so only functions and lambdas without captures can
    // be passed in.
    auto mesh = std::make_shared<Mesh>();
    int n = 0;
    // The small slack keeps the last row when repeated adding of step lands just past z1. From -20
    // to 20 in steps of 2 this gives 21 rows, and n ends as the row count.
    for (float z = z0; z <= z1 + 1e-3f; z += step, ++n) {
        mesh->vertices.push_back({-3, height(z), z});
        mesh->vertices.push_back({3, height(z), z});
    }
    // Joins each row to the next, so n rows give n - 1 pairs of triangles, and fewer than two rows
    // give none.
    for (int i = 0; i + 1 < n; ++i)
        mesh->triangles.insert(mesh->triangles.end(),
                               {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
    mesh->MarkChanged();
    return mesh;
}

float GroundBelow(const Vector3& p) {
    RaycastHit hit;
    // The ray starts 50 m above the point, so it finds the surface even when the point has sunk
    // below it. The mask lets only layer 8 count. A miss returns a hugely negative height, which
    // makes the clearance computed by the caller enormous and so leaves its running minimum alone.
    return Physics::Raycast(p + Vector3(0, 50, 0), Vector3::down, 200, 1 << 8, hit) ? hit.point.y : -1e9f;
}

// Lowest corner of the car's box body.
float BodyBottom(const TestCar& car) {
    float lowest = 1e9f;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the sign on each axis; i = 5 gives (0.9, -0.1, 1.8). The
        // box is centred 0.2 m above the origin, so its underside lies 0.1 m below it.
        const Vector3 corner(i & 1 ? 0.9f : -0.9f, 0.2f + (i & 2 ? 0.3f : -0.3f), i & 4 ? 1.8f : -1.8f);
        lowest = std::min(lowest, car.root->transform()->TransformPoint(corner).y);
    }
    return lowest;
}

} // namespace

TEST_F(PhysicsTest, CarRestsOnTheFlatWithoutJitter) {
    Ground();
    TestCar car = Car();
    ASSERT_EQ(car.wheels.size(), 4u);
    engine->RunSeconds(2);
    // Taken after two seconds of settling, so what follows measures jitter and creep and not the
    // first drop onto the springs.
    const Vector3 start = car.root->transform()->position();
    float maxSpeed = 0, maxPitch = 0;
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        // The largest value over five seconds is kept, because a trembling car may happen to be
        // still on the last step.
        maxSpeed = std::max(maxSpeed, car.body->velocity().magnitude());
        maxPitch = std::max(maxPitch, std::abs(car.body->angularVelocity().x));
    }
    Report("flat_rest_max_speed_mps", maxSpeed);
    Report("flat_rest_ride_height_m", start.y);
    EXPECT_LT(maxSpeed, 0.002f);
    EXPECT_LT(maxPitch, 0.002f);
    EXPECT_LT(Vector3::Distance(car.root->transform()->position(), start), 0.002f);
    for (RaycastWheel* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_FALSE(w->isBottomedOut());
        EXPECT_FALSE(w->isOverExtended());
        // Strictly between zero and full travel, so the spring itself carries the load and neither
        // end stop helps.
        EXPECT_GT(w->springLength(), 0.0f);
        EXPECT_LT(w->springLength(), w->suspensionDistance);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.point.y, 0, 1e-3f);
        // 1000 * 9.81 / 4 is about 2450 N, give or take 150 N.
        EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 150) << "each wheel carries a quarter of the car";
        EXPECT_EQ(hit.collider->gameObject()->name(), "Ground");
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, w->radius, 2e-3f) << "the visible wheel sits on the ground";
    }
}

TEST_F(PhysicsTest, CarClimbsA25DegreeSlopeAtFullThrottle) {
    // Gravity pulls the car back with 1000 * 9.81 * sin 25, about 4.1 kN, and the tyres must pass
    // on more than that before it gains any height.
    Ramp(25);
    TestCar car = Car(25, 0, 0.75f);
    const float y0 = car.root->transform()->position().y;
    car.Drive(kThrottle); // from a standing start on the slope
    float worstRatio = 1;
    for (int i = 0; i < 180; ++i) {
        Steps(1);
        // Speed along the slope and not along the world's z: forward tipped up by 25 degrees is
        // about (0, 0.42, 0.91).
        const float speed =
            Vector3::Dot(car.body->velocity(), Quaternion::Euler(-25, 0, 0) * Vector3::forward);
        // Close to standstill the division below would blow up and say nothing about grip.
        if (speed > 1)
            for (RaycastWheel* w : car.wheels)
                worstRatio = std::max(worstRatio, w->angularVelocity() * w->radius / speed);
    }
    const float speed = car.body->velocity().magnitude();
    const float gained = car.root->transform()->position().y - y0;
    Report("slope25_speed_after_3s_mps", speed);
    Report("slope25_height_gained_3s_m", gained);
    Report("slope25_worst_wheel_to_body_speed", worstRatio);
    EXPECT_GT(gained, 2.0f);
    EXPECT_GT(speed, 4.0f);
    EXPECT_GT(car.body->velocity().y, 1.0f);
    EXPECT_LT(worstRatio, 1.3f) << "the wheels grip instead of spinning away";
    for (RaycastWheel* w : car.wheels)
        EXPECT_TRUE(w->isGrounded());
    EXPECT_NEAR(Quaternion::Angle(car.root->transform()->rotation(), Quaternion::Euler(-25, 0, 0)), 0, 5)
        << "stays on all four wheels";
}

TEST_F(PhysicsTest, CarStopsOnTheFlatUnderTheBrake) {
    Ground();
    TestCar car = Car(0, -150);
    engine->RunSeconds(1);
    car.body->SetVelocity({0, 0, 20});
    // Spins the wheels to match the car, 20 / 0.35 or about 57 rad/s; otherwise the run would
    // begin with still wheels skidding, and the distance would not be that of a rolling car.
    for (RaycastWheel* w : car.wheels)
        w->SetAngularVelocity(20 / w->radius);
    const float z0 = car.root->transform()->position().z;
    car.Drive(0, kBrake);
    // Stays negative if the car never stops, which the check after the loop turns into a failure.
    float stopTime = -1;
    bool wentBack = false;
    for (int i = 0; i < 600; ++i) {
        Steps(1);
        const float vz = car.body->velocity().z;
        // Only the first slow step is recorded. The test comes after the step, hence i + 1:
        // stopping on the first pass would read 1/60 s.
        if (stopTime < 0 && vz < 0.05f)
            stopTime = (i + 1) * Time::fixedDeltaTime();
        wentBack |= vz < -0.05f;
        for (RaycastWheel* w : car.wheels)
            EXPECT_GE(w->angularVelocity(), -0.01f) << "the brake never reverses the spin";
    }
    const float distance = car.root->transform()->position().z - z0;
    Report("brake_stop_from_20mps_distance_m", distance);
    Report("brake_stop_from_20mps_time_s", stopTime);
    EXPECT_GT(stopTime, 0);
    // v² / 2d turns the bounds into braking strength: 15 m from 20 m/s is about 1.36 g, and 40 m
    // is about 0.5 g.
    EXPECT_GT(distance, 15.0f) << "no stronger than tyre grip (20 m at 1 g)";
    EXPECT_LT(distance, 40.0f);
    EXPECT_FALSE(wentBack);
    EXPECT_LT(car.body->velocity().magnitude(), 0.01f);
}

TEST_F(PhysicsTest, CarLeftAloneStaysOnAGentleSlope) {
    Ramp(5);
    TestCar car = Car(5, 0);
    engine->RunSeconds(1.5); // lands and settles
    const Vector3 start = car.root->transform()->position();
    // Neither throttle nor brake is set, while the slope pulls with 1000 * 9.81 * sin 5, about 855
    // N. Wheels that rolled freely would carry the car away within these ten seconds.
    engine->RunSeconds(10);
    const float drift = Vector3::Distance(car.root->transform()->position(), start);
    Report("slope5_drift_over_10s_m", drift);
    EXPECT_LT(drift, 0.03f);
    EXPECT_LT(car.body->velocity().magnitude(), 0.005f);
}

TEST_F(PhysicsTest, CarLandsFromTwoMetresWithoutBouncingOrSinking) {
    Ground();
    // Two metres above the usual 0.8 m start, for a landing at roughly 6 m/s.
    TestCar car = Car(0, 0, 0.8f + 2);
    float lowestBody = 1e9f, lowestWheelCentre = 1e9f;
    bool landed = false;
    float peakAfterLanding = -1e9f;
    for (int i = 0; i < 240; ++i) {
        Steps(1);
        // Sampled after every step, because the deepest compression lasts only a moment and the
        // resting pose would hide it.
        lowestBody = std::min(lowestBody, BodyBottom(car));
        for (RaycastWheel* w : car.wheels) {
            Vector3 p;
            Quaternion q;
            w->GetWorldPose(p, q);
            lowestWheelCentre = std::min(lowestWheelCentre, p.y);
            landed |= w->isGrounded();
        }
        // The fall takes about 0.64 s, or 38 steps. Starting after step 60 leaves out the fall and
        // the first recoil, so only later bouncing counts as rebound.
        if (landed && i > 60)
            peakAfterLanding = std::max(peakAfterLanding, car.root->transform()->position().y);
    }
    const float rest = car.root->transform()->position().y;
    Report("drop2m_lowest_body_corner_m", lowestBody);
    Report("drop2m_lowest_wheel_centre_m", lowestWheelCentre);
    Report("drop2m_rebound_above_rest_m", peakAfterLanding - rest);
    EXPECT_GT(lowestBody, 0.05f) << "the body never touches the ground";
    // A wheel centre lower than its radius means the rim is under the surface; 2 cm of that is
    // allowed.
    EXPECT_GT(lowestWheelCentre, 0.35f - 0.02f) << "wheels do not sink into it";
    EXPECT_LT(peakAfterLanding - rest, 0.1f) << "no bounce after the first second";
    EXPECT_LT(car.body->velocity().magnitude(), 0.02f);
}

TEST_F(PhysicsTest, CarDoesNotTunnelAt40MetresPerSecond) {
    // Straight down onto a single-sided triangle strip, and flat out over hills.
    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(kGround);
    floor->AddComponent<MeshCollider>()->sharedMesh = Strip(-20, 20, 2, [](float) { return 0.0f; });
    TestCar car = Car(0, 0, 6);
    // At 40 m/s the car moves 0.67 m per step, more than twice the suspension travel, so it could
    // be above the strip on one step and through it on the next.
    car.body->SetVelocity({0, -40, 0});
    float lowest = 1e9f;
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        lowest = std::min(lowest, BodyBottom(car));
    }
    Report("slam40_lowest_body_corner_m", lowest);
    EXPECT_GT(lowest, -0.05f);
    EXPECT_GT(car.root->transform()->position().y, 0.3f);
    EXPECT_LT(car.body->velocity().magnitude(), 0.5f);
    // The second half reuses both the car variable and the space around the origin, so the first
    // car and its floor go first.
    DestroyImmediate(car.root);
    DestroyImmediate(floor);

    GameObject* hills = GameObject::Create("Hills");
    hills->SetLayer(kGround);
    hills->AddComponent<MeshCollider>()->sharedMesh =
        Strip(-20, 400, 1, [](float z) { return 1.5f * std::sin(z / 12) + 0.5f * std::sin(z / 3.7f); });
    car = Car(0, 0, 2.5f);
    // The car settles on its wheels first, so the run begins from contact and not from a fall.
    engine->RunSeconds(1);
    car.body->SetVelocity({0, 0, 40});
    for (RaycastWheel* w : car.wheels)
        w->SetAngularVelocity(40 / w->radius);
    float worst = 1e9f;
    // Five seconds at 40 m/s is about 200 m. The second condition ends the run before the strip
    // does at 400, where there would be no ground to measure against.
    for (int i = 0; i < 300 && car.root->transform()->position().z < 380; ++i) {
        car.Drive(kThrottle);
        Steps(1);
        const Vector3 p = car.root->transform()->position();
        worst = std::min(worst, p.y - GroundBelow(p));
    }
    Report("hills40_lowest_origin_above_ground_m", worst);
    EXPECT_GT(worst, 0.1f) << "never below the surface (rest height 0.73 m)";
    EXPECT_GT(car.root->transform()->position().z, 150.0f);
}

TEST_F(PhysicsTest, WheelSpinInTheAirAndUnderTheBrake) {
    TestCar car = Car(0, 0, 50);
    // Keeps the car hanging at 50 m, so the wheels touch nothing and only motor and brake change
    // their spin.
    car.body->useGravity = false;
    RaycastWheel* w = car.wheels[0];
    w->motorTorque = 100;
    Steps(60);
    // A solid disc, half of m r². Constant torque for one second then gives a speed of torque over
    // inertia.
    const float inertia = 0.5f * w->mass * w->radius * w->radius;
    EXPECT_NEAR(w->angularVelocity(), 100 / inertia, 0.05f) << "one second of free spin-up";
    EXPECT_FALSE(w->isGrounded());
    EXPECT_TRUE(w->isOverExtended());
    EXPECT_FLOAT_EQ(w->springLength(), w->suspensionDistance);
    WheelHit hit;
    EXPECT_FALSE(w->GetGroundHit(hit));
    w->motorTorque = 0;
    w->brakeTorque = 50;
    // The brake has half the motor's torque, so it needs about two of these ten seconds to undo
    // the spin-up. The rest shows that it holds the wheel at exactly zero.
    Steps(600);
    EXPECT_EQ(w->angularVelocity(), 0.0f) << "stopped, not reversed";
    w->brakeTorque = 0;
    w->SetAngularVelocity(-5);
    Steps(1);
    EXPECT_FLOAT_EQ(w->angularVelocity(), -5) << "free spin keeps its speed";

    // Visible pose: the spin turns the wheel about the car's x axis.
    Vector3 p0, p1;
    Quaternion q0, q1;
    w->GetWorldPose(p0, q0);
    Steps(3);
    w->GetWorldPose(p1, q1);
    EXPECT_EQ(p0, p1);
    // 5 rad/s over three steps is 0.25 rad, about 14.3 degrees.
    EXPECT_NEAR(Quaternion::Angle(q0, q1), 5 * 3 * Time::fixedDeltaTime() * Mathf::Rad2Deg, 0.01f);
    // The car is not turned, so a wheel that merely spins keeps its own x axis on the world's.
    EXPECT_EQ(q1 * Vector3::right, Vector3::right);
}

TEST_F(PhysicsTest, WheelsBottomOutUnderLoadAndProbeWhilePaused) {
    Ground();
    TestCar car = Car();
    // Switched off before the first step, so the car still hangs at its starting height while the
    // wheels probe.
    Physics::autoSimulation = false;
    engine->RunSeconds(0.5);
    const Vector3 start = car.root->transform()->position();
    for (RaycastWheel* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded()) << "the ground is found even while the world is paused";
        // Comes to 0.15 m, half of the 0.3 m travel.
        EXPECT_NEAR(w->springLength(), 0.8f - 0.3f - 0.35f, 1e-3f);
    }
    EXPECT_EQ(car.root->transform()->position(), start);
    Physics::autoSimulation = true;
    engine->RunSeconds(1);
    // Six times its weight pressing down for half a second: more than the springs can hold.
    for (int i = 0; i < 30; ++i) {
        // A force lasts one step, so it is given anew each time. With the car's own weight each
        // wheel bears about 17.5 kN, while a spring at full travel gives 35000 * 0.3 = 10.5 kN.
        car.body->AddForce({0, -60000, 0});
        Steps(1);
    }
    for (RaycastWheel* w : car.wheels) {
        EXPECT_TRUE(w->isBottomedOut());
        EXPECT_LT(w->springLength(), 1e-3f);
    }
    EXPECT_GT(BodyBottom(car), 0.0f) << "the stops hold the body off the ground";
    // With the load gone the springs have two seconds to lift the car clear of its stops.
    engine->RunSeconds(2);
    for (RaycastWheel* w : car.wheels) {
        EXPECT_FALSE(w->isBottomedOut());
        EXPECT_GT(w->springLength(), 0.0f);
    }
}

TEST_F(PhysicsTest, WheelsIgnoreTheCarAndTriggers) {
    Ground();
    TestCar car = Car();
    // The block fills the space from the ground up to 0.6 m on the ground's own layer, so only its
    // trigger flag can keep the wheels from standing on it.
    GameObject* mist = StaticBox("Mist", {0, 0.3f, 0}, {10, 0.6f, 10}, kGround);
    mist->GetComponent<BoxCollider>()->isTrigger = true;
    GameObject* ownLayer = StaticBox("Twin", {0, 0.2f, 20}, {10, 0.4f, 10}, kCar);
    engine->RunSeconds(1);
    WheelHit hit;
    for (RaycastWheel* w : car.wheels) {
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider->gameObject()->name(), "Ground");
    }
    // Above the second block, whose top is at 0.4 m, so the origin is again 0.8 m over the nearest
    // surface.
    car.root->transform()->SetPosition({0, 1.2f, 20});
    engine->RunSeconds(1);
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Ground") << "the car's own layer is skipped";
    for (RaycastWheel* w : car.wheels)
        w->ignoreCarLayer = false;
    // The wheels have meanwhile dropped to the ground inside the block. Lifting the car again lets
    // their rays meet its top from above.
    car.root->transform()->SetPosition({0, 1.2f, 20});
    engine->RunSeconds(1);
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider.Get(), ownLayer->GetComponent<BoxCollider>());
}
