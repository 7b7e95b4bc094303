#pragma once
// A short positional shake: shakeNumber - 1 random offsets 0.033 s apart, then back to where it
// began. A start while shaking is ignored, so the origin is taken once.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class Reflector;

class ActionShake : public Component {
public:
    float shakeX = 0.02f;
    float shakeY = 0.02f;
    Vector3 originPosition;
    int shakeNumber = 4;
    int shakeNumber_c = 0;

    void StartAction();
    static void Reflect(Reflector& r);

private:
    void Shake();
};
