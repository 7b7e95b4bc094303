#pragma once
// The car body's sensor: anything but a star or the finish touching the body is a crash, which
// fails the run and breaks the body into debris.

#include "platform/core/Component.h"

class Reflector;

class RoleCollision : public Component {
public:
    void OnTriggerEnter(Collider& other) override;

    static constexpr float kDebrisMass = 30.0f;
    static constexpr float kDebrisSpeed = 40.0f;
    static void Reflect(Reflector& r);

private:
    void BreakApart();
};
