#pragma once
// Puts a wheel's visible tyre where the raycast wheel says it is: on the suspension, turned by
// the spin.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastWheel.h"

class Reflector;

class WheelVisual : public Component {
public:
    Ref<RaycastWheel> wheel;
    Ref<GameObject> visual;

    void LateUpdate() override;
    static void Reflect(Reflector& r);
};
