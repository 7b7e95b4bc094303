#pragma once
// Floats its object up and down about where it started: `height` metres either way, one whole
// swing every `period` seconds of game time (a star hovering over the road, the arrow over the
// player's car). Turning is ActionRotation's job; the two sit together on one object.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class Reflector;

class ActionBob : public Component {
public:
    float height = 0.2f;
    float period = 2.0f; // must be positive

    void Start() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    Vector3 m_origin;
    float m_time = 0;
};
