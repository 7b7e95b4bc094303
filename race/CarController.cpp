/*
 * Turns the throttle, pitch and brake inputs into wheel torques and body forces, one physics step
 * at a time. Awake joins the template's lists into wheel entries, InitData finds the body, tail
 * and sound and subscribes to the bus, and StartGame opens the gate that lets FixedUpdate drive.
 * Inputs wait in fields between steps unless a recorded run supplies them. A finish or a death
 * closes the gate again: the wheels then only run down and Speed() reads 0. The car object itself
 * stays until DestroyCar.
 */
#include "race/CarController.h"

#include "foundation/OrnAudioManager.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelHit.h"
#include "platform/render/ParticleSystem.h"
#include "race/CarSound.h"
#include "race/TailParticles.h"

#include <algorithm>
#include <cmath>

namespace {
// The body a wheel pushes (the wheel keeps it, so no lookup by type per step).
Rigidbody* BodyOf(const RaycastWheel& w) {
    return w.attachedRigidbody();
}
} // namespace

void CarController::Reflect(Reflector& r) {
    r.Field("vehicleIsActive", &CarController::vehicleIsActive);
    r.Field("wheels", &CarController::wheelList);
    r.Field("wheelPower", &CarController::wheelPower);
    r.Field("wheelSteer", &CarController::wheelSteer);
    r.Field("maxMotorTorque", &CarController::maxMotorTorque);
    r.Field("maxBrakeTorque", &CarController::maxBrakeTorque);
    r.Field("antiRollBarForce", &CarController::antiRollBarForce);
    r.Field("maxSpeed", &CarController::maxSpeed);
    r.Field("maxAngleSpeed", &CarController::maxAngleSpeed);
    r.Field("tailEffect", &CarController::tailEffect);
    r.Method("StartGame", &CarController::StartGame);
    r.Method("StartRun", &CarController::StartRun);
}

void CarController::Awake() {
    wheels.clear();
    // The flag lists may be shorter than the wheel list; a missing flag counts as false, so four
    // wheels with two power flags leave the last two unpowered. The order is kept because
    // ApplyAntirollBar pairs neighbours.
    for (size_t i = 0; i < wheelList.size(); ++i)
        wheels.push_back(
            {wheelList[i], i < wheelSteer.size() && wheelSteer[i], i < wheelPower.size() && wheelPower[i]});
}

void CarController::InitData() {
    isStartGame = false;
    m_body = Ref<Rigidbody>(GetComponent<Rigidbody>());
    tailPars = TailParticles::Collect(tailEffect.Get());
    isShowTail = true;
    EnableTailEffect(false);
    auto& bus = OrnEvents::Instance();
    bus.AddAction(OrnGameConfig::N_CarCollisionGround, this, &CarController::OnCollisionGround);
    bus.AddAction(OrnGameConfig::N_GameComplete, this, &CarController::OnGameComplete);
    carSound = Ref<CarSound>(GetComponentInChildren<CarSound>(true));
    if (carSound) {
        carSound->InitData();
        carSound->maxMotor = maxMotorTorque;
        carSound->maxSpeed = maxSpeed;
    }
}

void CarController::StartRun() {
    if (carSound)
        carSound->targetVolume = 0.6f;
}

void CarController::UpdateInputeVertical(float ver) {
    inputVertical = ver;
    // The tail shows for forward throttle only; reversing or a touch of 0.1 or less turns it off.
    EnableTailEffect(ver > 0.1f);
}

void CarController::EnableTailEffect(bool isEnable) {
    TailParticles::Enable(tailPars, isShowTail, isEnable);
}

float CarController::Speed() const {
    if (!isStartGame || !m_body)
        return 0;
    // Metres per second to km/h: 10 m/s reads as 36. The whole velocity counts, so a falling car
    // has speed too.
    return m_body->velocity().magnitude() * 3.6f;
}

bool CarController::IsRunFoward() const {
    // Measured along world z, with a small tolerance so that a car standing still or barely
    // rolling back counts as running forward.
    return m_body && m_body->velocity().z >= -0.1f;
}

Vector3 CarController::CarPosition() const {
    return transform()->position();
}

Vector3 CarController::CarRotation() const {
    return transform()->eulerAngles();
}

void CarController::OnGameComplete() {
    isStartGame = false;
    if (carSound) {
        carSound->UpdatePitch(0, 0);
        carSound->targetVolume = 0.3f;
    }
}

void CarController::CarDie(bool isDieEffect) {
    // Cleared before the failure event goes out, so its listeners already find the car stopped
    // driving.
    isStartGame = false;
    if (carSound)
        carSound->EnableSound(false);
    if (isDieEffect)
        if (OrnAudioManager* audio = OrnAudioManager::Instance())
            audio->PlayEffect(OrnGameConfig::E_CarBroken, 1.0f);
    GameFailure();
}

void CarController::GameFailure() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameFailure);
}

void CarController::DestroyCar() {
    Destroy(gameObject());
}

void CarController::DownWheelAngleVelocity() {
    // Takes 5% off each wheel's spin per step, for example 20 to 19. FixedUpdate calls it ahead of
    // the start check, so wheels also slow down before the start and after the end.
    for (const WheelEntry& e : wheels)
        if (RaycastWheel* w = e.wheel.Get())
            w->SetAngularVelocity(Mathf::Lerp(w->angularVelocity(), 0.0f, 0.05f));
}

void CarController::FixedUpdate() {
    DownWheelAngleVelocity();
    if (!isStartGame)
        return;
    Rigidbody* rb = m_body.Get();
    if (!rb)
        return;
    // The inputs are taken here, where the step uses them, whatever brought them (keys, touch
    // buttons, tilt, a playback): the same list drives the same run again.
    if (playInputs) {
        // Read before the counter moves on, so the first driven step uses entry 0. The throttle
        // goes through its setter to keep the exhaust tail in step with it.
        const StepInput in = playInputs->At(m_driveStep);
        UpdateInputeVertical(in.throttle);
        inputHorizontal = in.pitch;
        isBrake = in.brake;
    }
    ++m_driveStep;
    // Comes after playback has filled the fields, so the entry is what this step really drives
    // with. One entry per driven step keeps the list aligned with m_driveStep, even while
    // vehicleIsActive is false.
    if (recordInputs)
        recordInputs->Add({inputVertical, inputHorizontal, isBrake});

    if (vehicleIsActive) {
        const float forwardVelocity = transform()->InverseTransformDirection(rb->velocity()).z;
        const float speed = Speed();
        float maxTorque = 0;
        bool front = false;
        bool rear = false;
        for (const WheelEntry& e : wheels) {
            RaycastWheel* w = e.wheel.Get();
            if (!w)
                continue;
            if (e.power) {
                w->brakeTorque = isBrake ? maxBrakeTorque : 0.0f;
                const float full = maxMotorTorque * inputVertical;
                // From maxSpeed on, throttle in the direction of travel gets a token torque, while
                // throttle against it keeps its full force. With maxMotorTorque 3000 and the car
                // going forward, throttle 1 gives 100 and throttle -1 gives -3000.
                if (speed < maxSpeed)
                    w->motorTorque = full;
                else
                    w->motorTorque = forwardVelocity * inputVertical > 0 ? inputVertical * 100.0f : full;
                // Uses the torque asked for, not the limited one, so the engine sound does not
                // drop at top speed.
                maxTorque = std::max(maxTorque, std::fabs(full));
            }
            if (w->isGrounded()) {
                // Front or rear is decided by the wheel's place in the car's own space, so neither
                // the list order nor the car's pitch matters.
                const float z = transform()->InverseTransformPoint(w->transform()->position()).z;
                if (z > 0)
                    front = true;
                else if (z < 0)
                    rear = true;
                WheelHit hit;
                // Presses the car against the ground along its normal, once per grounded wheel:
                // 1500 at full throttle, 750 at half, the same in reverse.
                if (w->GetGroundHit(hit) && std::fabs(inputVertical) > 0.1f)
                    rb->AddForceAtPosition(hit.normal * (-1500.0f * std::fabs(inputVertical)), hit.point,
                                           ForceMode::Force);
            }
        }
        m_lastTorque = maxTorque;
        if (carSound)
            carSound->UpdatePitch(maxTorque, std::min(speed, maxSpeed));
        isRearGround = rear;
        isFrontGround = front;

        const bool grounded = isFrontGround || isRearGround;
        if (grounded) {
            // On the ground, pitch input comes first. Without it, a front wheel touching gets a
            // small steady torque, and a car on its rear wheels alone has its rotation stopped
            // outright.
            if (std::fabs(inputHorizontal) > 0.1f)
                rb->AddTorque(Vector3(inputHorizontal * 30000.0f, 0, 0), ForceMode::Force);
            else if (isFrontGround)
                rb->AddTorque(Vector3(2000.0f, 0, 0), ForceMode::Force);
            else
                rb->SetAngularVelocity(Vector3::zero);
        } else {
            const float w = rb->angularVelocity().x;
            // In the air, input adds torque only below maxAngleSpeed, which bounds the spin the
            // player can build up.
            if (std::fabs(w) < maxAngleSpeed) {
                // Input against the current spin is twice as strong: input 1 at -1.5 rad/s gets
                // 80000, at 1.5 it would get 40000.
                const float k = Mathf::Sign(inputHorizontal * w) >= 0 ? 40000.0f : 80000.0f;
                rb->AddTorque(Vector3(inputHorizontal * k, 0, 0), ForceMode::Force);
            }
        }

        // On a fast climb under throttle gravity is off until 120 km/h. With maxSpeed 100 that
        // means from 100 to just under 120; a maxSpeed of 120 or more never switches it off. When
        // the conditions lapse, the other branch restores it.
        if (grounded && speed >= maxSpeed && rb->velocity().y > 5.0f && std::fabs(inputVertical) > 0.1f)
            rb->useGravity = speed >= 120.0f;
        else
            rb->useGravity = true;
    }

    ApplyAntirollBar();
    if (transform()->position().y < kFallHeight)
        CarDie(false);
}

void CarController::ApplyAntirollBar() {
    // Wheels 0 and 1 form a pair, then 2 and 3, left before right; an odd last wheel is passed
    // over.
    for (size_t i = 0; i + 1 < wheels.size(); i += 2) {
        RaycastWheel* left = wheels[i].wheel.Get();
        RaycastWheel* right = wheels[i + 1].wheel.Get();
        if (!left || !right)
            continue;
        // A spring at either end of its travel no longer measures the lean, so the pair is skipped
        // for this step.
        if (left->isBottomedOut() || left->isOverExtended() || right->isBottomedOut() ||
            right->isOverExtended())
            continue;
        // The longer spring marks the raised side, which is pushed down while the other is pushed
        // up. Lengths 0.3 and 0.2 with a force of 10000 give about 1000 on each side. A wheel off
        // the ground gets no push.
        const float f = (left->springLength() - right->springLength()) * antiRollBarForce;
        if (left->isGrounded())
            if (Rigidbody* b = BodyOf(*left))
                b->AddForceAtPosition(left->transform()->up() * -f, left->transform()->position(),
                                      ForceMode::Force);
        if (right->isGrounded())
            if (Rigidbody* b = BodyOf(*right))
                b->AddForceAtPosition(right->transform()->up() * f, right->transform()->position(),
                                      ForceMode::Force);
    }
}
