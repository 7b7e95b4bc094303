#pragma once
// The ghost car: a copy of a car template that only replays recorded poses on the ghost road.
// It is neither driven, nor heard, nor able to crash.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"
#include "platform/render/ParticleSystem.h"

#include <vector>

class ParticleSystem;
class Reflector;

class CarReplay : public Component {
public:
    Ref<GameObject> tailEffect;
    std::vector<Ref<ParticleSystem>> tailPars;
    bool isShowTail = false;
    bool isFinish = false;

    // Strips the car down to a ghost; runs when the component is added, before the ghost's
    // first frame.
    void Awake() override;

    void UpdatePosition(const Vector3& _pos);
    void UpdateAngle(const Vector3& _angle);
    void EnableTailEffect(bool isEnable);
    void ShowTail(bool isShow) { EnableTailEffect(isShow); }
    void FinishReplay();

    static constexpr float kRoadOffset = 6.0f;
    static constexpr const char* kGhostMaterial = "Materials/Ghost";
    static void Reflect(Reflector& /*r*/) {}
};
