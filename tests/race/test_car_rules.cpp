// The vehicle controller's torque and pitch rules on a real car in a real race world: each case
// puts the car into a state (velocity, pose, inputs), runs CarController::FixedUpdate once and
// reads what it wrote to the wheels, the body and the engine sound.

#include "RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "race/CarSound.h"

#include <cmath>
#include <limits>

namespace {
class CarRulesTest : public RaceTest {
protected:
    // The race started and the car resting on the flat start of 1-1.
    CarController* Ready(int carId) {
        StartLevel(1, 1, carId);
        OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f);
        engine->RunFrames(40);
        return car();
    }
    static void Inputs(CarController& c, float vertical, float horizontal, bool brake) {
        c.UpdateInputeVertical(vertical);
        c.UpdateInputeHorizontal(horizontal);
        c.UpdateIsBrake(brake);
    }
};

struct TorqueCase {
    const char* what;
    int car;
    bool started;
    float forward; // m/s along +z
    float vertical;
    bool brake;
    float motorPerMax; // powered wheels' motor torque as a share of maxMotorTorque, or...
    float motorFixed;  // ...a fixed torque when motorPerMax is NaN
    float pitchShare;  // engine pitch target as a share of the way from pitchMin to pitchMax
};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F(CarRulesTest, MotorAndBrakeTorquesFollowSpeedInputAndPower) {
    const TorqueCase cases[] = {
        {"before the start nothing drives", 6, false, 10, 1, true, 0, 0, 0},
        {"below top speed: max x input", 6, true, 10, 0.7f, false, 0.7f, 0, 0.7f},
        {"rear drive: only the rear wheels", 1, true, 10, 1, false, 1, 0, 1},
        {"at top speed pushing on: 100 x input, pitch still full", 6, true, 30, 1, false, kNaN, 100, 1},
        {"at top speed reversing while moving forward: full reverse", 6, true, 30, -1, false, -1, 0, 1},
        {"at top speed backwards pushing back: -100", 6, true, -30, -1, false, kNaN, -100, 1},
        {"braking: max brake on powered wheels", 2, true, 10, 0, true, 0, 0, 0},
    };
    for (const TorqueCase& k : cases) {
        SCOPED_TRACE(k.what);
        CarController* c = k.started ? Ready(k.car) : (StartLevel(1, 1, k.car), car());
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->isStartGame, k.started);
        c->body()->SetVelocity(Vector3(0, 0, k.forward));
        Inputs(*c, k.vertical, 0, k.brake);
        c->FixedUpdate();
        if (!k.started) {
            EXPECT_EQ(c->Speed(), 0.0f);
        }
        for (const WheelEntry& e : c->wheels) {
            const RaycastWheel* w = e.wheel.Get();
            ASSERT_NE(w, nullptr);
            const float motor =
                !k.started || !e.power
                    ? 0.0f
                    : (std::isnan(k.motorPerMax) ? k.motorFixed : k.motorPerMax * c->maxMotorTorque);
            EXPECT_FLOAT_EQ(w->motorTorque, motor) << w->gameObject()->name();
            EXPECT_FLOAT_EQ(w->brakeTorque, k.started && e.power && k.brake ? c->maxBrakeTorque : 0.0f)
                << w->gameObject()->name();
        }
        if (k.started) {
            const CarSound* s = c->carSound.Get();
            ASSERT_NE(s, nullptr);
            EXPECT_NEAR(s->targetPicth, s->pitchMin + k.pitchShare * (s->pitchMax - s->pitchMin), 1e-4f);
        }
    }
}

// The grip force presses the car into the road only beyond a throttle of 0.1, either way.
TEST_F(CarRulesTest, GripForceOnlyBeyondATenthOfThrottle) {
    auto fallAfter = [this](float vertical) {
        CarController* c = Ready(6);
        Inputs(*c, vertical, 0, false);
        c->FixedUpdate(); // adds the force for the next step; the frame's own pass then has no throttle
        engine->RunFrames(1);
        return c->body()->velocity().y;
    };
    const float idle = fallAfter(0);
    EXPECT_FLOAT_EQ(fallAfter(0.1f), idle);
    EXPECT_FLOAT_EQ(fallAfter(-0.1f), idle);
    EXPECT_LT(fallAfter(0.11f), idle - 1e-3f);
    EXPECT_NEAR(fallAfter(-1), fallAfter(1), 1e-4f); // reverse grips as hard as forward
}

// With only the rear wheels down and no rotation input the car's spin is stopped.
TEST_F(CarRulesTest, RearWheelsOnlyWithoutInputZeroTheSpin) {
    CarController* c = Ready(6);
    Transform* t = c->transform();
    // Nose up 25 degrees about the rear axle, which stays where it rests.
    const Vector3 axle = t->TransformPoint(Vector3(0, -0.3f, -1.25f));
    const Quaternion q = Quaternion::Euler(-25, 0, 0);
    c->body()->SetRotation(q);
    c->body()->SetPosition(axle - q * Vector3(0, -0.3f, -1.25f));
    c->body()->SetVelocity(Vector3::zero);
    engine->RunFrames(1);
    Inputs(*c, 0, 0, false);
    c->body()->SetAngularVelocity(Vector3(1.5f, 0, 0));
    c->FixedUpdate();
    ASSERT_TRUE(c->isRearGround);
    ASSERT_FALSE(c->isFrontGround);
    EXPECT_EQ(c->body()->angularVelocity().magnitude(), 0.0f);

    // A rotation input instead keeps the spin and pushes.
    c->body()->SetAngularVelocity(Vector3(1.5f, 0, 0));
    Inputs(*c, 0, 0.5f, false);
    c->FixedUpdate();
    EXPECT_FLOAT_EQ(c->body()->angularVelocity().x, 1.5f);
}

// In the air the rotation input turns the car only while its spin is below maxAngleSpeed.
TEST_F(CarRulesTest, AirRotationStopsAtTheSpinLimit) {
    auto spinAfter = [this](float spin, float input) {
        CarController* c = Ready(6);
        c->body()->SetPosition(c->CarPosition() + Vector3(0, 15, 0));
        engine->RunFrames(2); // the wheels find no ground in the first, the controller sees it in the second
        if (c->isFrontGround || c->isRearGround)
            ADD_FAILURE() << "still on the ground";
        c->body()->SetAngularVelocity(Vector3(spin, 0, 0));
        Inputs(*c, 0, input, false);
        c->FixedUpdate();
        engine->RunFrames(1);
        return c->body()->angularVelocity().x;
    };
    const float limit = 2.2f; // car 6's maxAngleSpeed
    for (float spin : {limit, -limit, limit + 0.5f}) {
        const float free = spinAfter(spin, 0);
        EXPECT_FLOAT_EQ(spinAfter(spin, 1), free) << spin;
        EXPECT_FLOAT_EQ(spinAfter(spin, -1), free) << spin;
    }
    // Below the limit the input acts, and countering a spin acts twice as hard.
    const float free = spinAfter(1, 0);
    const float along = spinAfter(1, 1) - free;
    const float against = free - spinAfter(1, -1);
    EXPECT_GT(along, 0.01f);
    EXPECT_NEAR(against, 2 * along, 0.05f * along);
}

// With only the front wheels down and no rotation input, a constant push turns the nose down
// (+x): the car pitches forward faster than the same car with its drive logic switched off.
TEST_F(CarRulesTest, FrontWheelsOnlyWithoutInputPushTheNoseDown) {
    auto spinAfter = [this](bool active) {
        CarController* c = Ready(6);
        Transform* t = c->transform();
        // Nose down 20 degrees about the front axle, which stays where it rests.
        const Vector3 axle = t->TransformPoint(Vector3(0, -0.3f, 1.3f));
        const Quaternion q = Quaternion::Euler(20, 0, 0);
        c->body()->SetRotation(q);
        c->body()->SetPosition(axle - q * Vector3(0, -0.3f, 1.3f));
        c->body()->SetVelocity(Vector3::zero);
        engine->RunFrames(1);
        c->vehicleIsActive = active;
        c->body()->SetAngularVelocity(Vector3::zero);
        c->body()->SetVelocity(Vector3::zero);
        Inputs(*c, 0, 0, false);
        c->FixedUpdate();
        if (active && !(c->isFrontGround && !c->isRearGround))
            ADD_FAILURE() << "expected the front wheels only on the ground";
        engine->RunFrames(1);
        return c->body()->angularVelocity().x;
    };
    const float pushed = spinAfter(true);
    const float free = spinAfter(false);
    EXPECT_GT(pushed - free, 0.005f) << "pushed " << pushed << ", free " << free;
}

// Climbing steeply at top speed with the throttle held, gravity is off unless the car is
// already at 120 km/h; every other case keeps gravity on.
TEST_F(CarRulesTest, HillClimbGravityOnlyBetweenTopSpeedAnd120) {
    struct Case {
        const char* what;
        float kmh, up, throttle;
        bool gravity;
    };
    const Case cases[] = {
        {"below top speed", 95, 6, 1, true},       {"top speed, climbing hard", 105, 6, 1, false},
        {"at 120 km/h", 121, 6, 1, true},          {"climbing gently", 105, 4.9f, 1, true},
        {"throttle released", 105, 6, 0.1f, true}, {"reversing hard", 105, 6, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CarController* c = Ready(6);
        ASSERT_FLOAT_EQ(c->maxSpeed, 100);
        c->body()->useGravity = true;
        const float total = k.kmh / 3.6f;
        c->body()->SetVelocity(Vector3(0, k.up, std::sqrt(total * total - k.up * k.up)));
        Inputs(*c, k.throttle, 0, false);
        c->FixedUpdate();
        ASSERT_TRUE(c->isFrontGround || c->isRearGround);
        EXPECT_EQ(c->body()->useGravity, k.gravity);
    }
}

// The anti-roll bar pushes the lower side of a rolled car up: freed to roll, car 6 rights itself
// faster with its bar than without it.
TEST_F(CarRulesTest, TheAntiRollBarRightsARolledCar) {
    auto rollAfter = [this](float bar) {
        CarController* c = Ready(6);
        c->antiRollBarForce = bar;
        c->body()->constraints = RigidbodyConstraintsNone; // the race never lets it roll
        c->body()->SetRotation(Quaternion::Euler(0, 0, 10));
        c->body()->SetVelocity(Vector3::zero);
        c->body()->SetAngularVelocity(Vector3::zero);
        Inputs(*c, 0, 0, false);
        engine->RunFrames(6);
        float z = c->transform()->eulerAngles().z;
        if (z > 180)
            z -= 360;
        return std::fabs(z);
    };
    const float without = rollAfter(0);
    const float with = rollAfter(60000);
    EXPECT_LT(with, without - 0.2f) << "with the bar " << with << " degrees, without " << without;
}

// The exhaust follows the throttle beyond 0.1 only; reverse and idle stop it.
TEST_F(CarRulesTest, TheExhaustShowsOnlyAboveATenthOfThrottle) {
    StartLevel(1, 1);
    CarController* c = car();
    ASSERT_FALSE(c->tailPars.empty());
    struct Step {
        float throttle;
        bool shown;
    };
    for (const Step s : {Step{0.11f, true}, Step{1, true}, Step{0.1f, false}, Step{0.5f, true},
                         Step{-1, false}, Step{0, false}}) {
        c->UpdateInputeVertical(s.throttle);
        EXPECT_EQ(c->isShowTail, s.shown) << s.throttle;
        for (const auto& p : c->tailPars)
            EXPECT_EQ(p->isPlaying(), s.shown) << s.throttle;
    }
}

// The engine is silent until the start, rises to 0.6 when the race starts, falls to 0.3 with its
// pitch back at the bottom at the finish, and is muted by a crash.
TEST_F(CarRulesTest, EngineVolumeTargetsAtStartFinishAndDeath) {
    StartLevel(1, 1);
    CarSound* sound = car()->carSound.Get();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->targetVolume, 0.0f);
    EXPECT_EQ(sound->carAudioSource->volume, 0.0f);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f);
    EXPECT_FLOAT_EQ(sound->targetVolume, 0.6f);
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(30);
    Input::ReleaseKey(KeyCode::UpArrow);
    EXPECT_GT(sound->targetPicth, sound->pitchMin);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameComplete);
    EXPECT_FLOAT_EQ(sound->targetVolume, 0.3f);
    EXPECT_FLOAT_EQ(sound->targetPicth, sound->pitchMin);
    EXPECT_FALSE(sound->carAudioSource->mute);

    StartLevel(1, 1);
    sound = car()->carSound.Get();
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarCollisionGround);
    EXPECT_TRUE(sound->carAudioSource->mute);
}
