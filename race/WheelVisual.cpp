/*
 * Copies the raycast wheel's world position and rotation onto the visible tyre in LateUpdate,
 * skipping the work when either reference is unset or nothing is drawn.
 */
#include "race/WheelVisual.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"

void WheelVisual::Reflect(Reflector& r) {
    r.Field("wheel", &WheelVisual::wheel);
    r.Field("visual", &WheelVisual::visual);
}

void WheelVisual::LateUpdate() {
    if (!wheel || !visual || Engine::DrawsNothing())
        return;
    Vector3 p;
    Quaternion q;
    wheel->GetWorldPose(p, q);
    visual->transform()->SetPositionAndRotation(p, q);
}
