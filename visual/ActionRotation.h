#pragma once
// Turns its object by Euler angles: once (and stays), steadily forever, or back and forth.
// Scaled or unscaled frame time, so a spinner on a paused screen can keep turning.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class Reflector;

enum class RotationType { ONCE = 0, LOOP = 1, PINGPONG = 2 };

class ActionRotation : public Component {
public:
    RotationType rotationType = RotationType::ONCE;
    Vector3 rotationAngle;
    float actionTime = 0; // must be positive
    Vector3 localRotion;
    Vector3 rotationSp;
    Vector3 originRotation;
    float curTime = 0;
    bool resetRotation = true;
    bool finishAction = false;
    bool timeScale = true;

    float DeltaTime() const;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    static void Reflect(Reflector& r);
};
