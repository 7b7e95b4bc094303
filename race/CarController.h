#pragma once
// Drives a car once per physics step: wheel torques from the throttle and brake, a grip force
// while the throttle is held, pitch torques from the rotation input (strong in the air), the
// hill-climb gravity rule and the anti-roll bar. It owns the exhaust tail, feeds the engine
// sound, reports speed and pose, and ends the run on a crash or a fall.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "race/RunInputs.h"
#include "race/WheelEntry.h"

#include <vector>

class CarSound;
class ParticleSystem;
class Reflector;
class Rigidbody;

class CarController : public Component {
public:
    bool vehicleIsActive = true;
    std::vector<WheelEntry> wheels;
    float maxMotorTorque = 0;
    float maxBrakeTorque = 0;
    float antiRollBarForce = 0;
    float maxSpeed = 100;    // km/h
    float maxAngleSpeed = 2; // rad/s
    Ref<GameObject> tailEffect;
    std::vector<Ref<ParticleSystem>> tailPars;
    Ref<CarSound> carSound;
    bool isStartGame = false;
    float inputVertical = 0;
    float inputHorizontal = 0;
    bool isBrake = false;
    bool isFrontGround = false;
    bool isRearGround = false;
    bool isShowTail = false;
    // The run's inputs, both owned by the car manager: every step the car drives appends what
    // it drove with to recordInputs; with playInputs set it drives with those instead of the
    // fields above (a run driven again, as the records server checks one).
    RunInputs* recordInputs = nullptr;
    const RunInputs* playInputs = nullptr;

    void InitData();
    void StartGame() {
        isStartGame = true;
        m_driveStep = 0;
    }
    void StartRun();
    void UpdateInputeVertical(float ver);
    void UpdateInputeHorizontal(float hor) { inputHorizontal = hor; }
    void UpdateIsBrake(bool _isBrake) { isBrake = _isBrake; }
    void Active(bool state) { vehicleIsActive = state; }
    void OnMotorValueChanged(float v) { maxMotorTorque = v; }
    void OnBrakeValueChanged(float a) { maxBrakeTorque = a; }
    void EnableTailEffect(bool isEnable);
    float Speed() const;
    bool IsRunFoward() const;
    Vector3 CarPosition() const;
    Vector3 CarRotation() const;
    bool IsShowTail() const { return isShowTail; }
    void CarDie(bool isDieEffect = false);
    void GameFailure();
    void DestroyCar();
    void DownWheelAngleVelocity();
    void ApplyAntirollBar();

    void Awake() override;
    void FixedUpdate() override;

    // How templates give the wheel list: the wheels in order and, per wheel, its flags.
    std::vector<Ref<RaycastWheel>> wheelList;
    std::vector<bool> wheelPower;
    std::vector<bool> wheelSteer;

    Rigidbody* body() const { return m_body.Get(); }
    // Largest motor torque magnitude asked for in the last step (what the engine sound follows).
    float lastTorque() const { return m_lastTorque; }

    static constexpr float kFallHeight = -4.0f;
    static void Reflect(Reflector& r);

private:
    void OnCollisionGround() { CarDie(true); }
    void OnGameComplete();

    Ref<Rigidbody> m_body;
    float m_lastTorque = 0;
    int m_driveStep = 0; // steps driven since the start
};
