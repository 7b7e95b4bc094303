#pragma once
// Pulses its object's scale from its starting size up by scaleDelta and back, scaleTime seconds
// each way: the new-record label, the loading dots.

#include "platform/core/Component.h"

class Reflector;

class ActionScaleLoop : public Component {
public:
    float originScale = 1;
    float scaleDelta = 0.3f;
    float scaleTime = 1;
    float curScaleTime = 0;

    void Start() override;
    void Update() override;
    static void Reflect(Reflector& r);
};
