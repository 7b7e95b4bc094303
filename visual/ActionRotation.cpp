/*
 * Start records the rest angles and the turning rate, and Update works from those according to the
 * mode. ONCE and PINGPONG compute the angles afresh from the elapsed time, while LOOP keeps adding
 * to a running total. All angles are local Euler angles.
 */
#include "visual/ActionRotation.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "visual/TweenWave.h"

void ActionRotation::Reflect(Reflector& r) {
    r.Field("rotationType", &ActionRotation::rotationType);
    r.Field("rotationAngle", &ActionRotation::rotationAngle);
    r.Field("actionTime", &ActionRotation::actionTime);
    r.Field("originRotation", &ActionRotation::originRotation);
    r.Field("resetRotation", &ActionRotation::resetRotation);
    r.Field("timeScale", &ActionRotation::timeScale);
}

float ActionRotation::DeltaTime() const {
    return timeScale ? Time::deltaTime() : Time::unscaledDeltaTime();
}

void ActionRotation::OnEnable() {
    // Only the pose goes back; the clock and the finished flag are left to Start.
    if (resetRotation)
        transform()->SetLocalEulerAngles(originRotation);
}

void ActionRotation::Start() {
    originRotation = transform()->localEulerAngles();
    // Angle per second for LOOP: 90 over 2 seconds gives 45. Taken once, so later changes to
    // rotationAngle or actionTime do not reach a running loop.
    rotationSp = rotationAngle / actionTime;
    finishAction = false;
    curTime = 0;
    localRotion = originRotation;
}

void ActionRotation::Update() {
    if (finishAction)
        return;
    const float dt = DeltaTime();
    switch (rotationType) {
    case RotationType::ONCE:
        curTime += dt;
        if (curTime >= actionTime) {
            // The full angle, not the last fraction, so a late frame leaves the object exactly at
            // its goal.
            transform()->SetLocalEulerAngles(originRotation + rotationAngle);
            finishAction = true;
        } else {
            transform()->SetLocalEulerAngles(originRotation + rotationAngle * (curTime / actionTime));
        }
        break;
    case RotationType::LOOP:
        localRotion += rotationSp * dt;
        transform()->SetLocalEulerAngles(localRotion);
        break;
    case RotationType::PINGPONG:
        curTime += dt;
        transform()->SetLocalEulerAngles(originRotation +
                                         rotationAngle * (TweenWave(curTime, actionTime) / actionTime));
        break;
    }
}
