/*
 * StartJump derives a fall acceleration and a launch speed from the wanted height and duration.
 * Update places the object from the elapsed time instead of adding up steps, so the frame rate
 * does not bend the arc.
 */
#include "visual/ActionJump.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void ActionJump::Reflect(Reflector& r) {
    r.Field("acTotalTime", &ActionJump::acTotalTime);
}

void ActionJump::StartJump(const Vector3& sPos, const Vector3& ePos, float t, std::function<void()> _action,
                           float jumpH) {
    startPos = sPos;
    endPos = ePos;
    delPos = ePos - sPos;
    acTotalTime = t;
    acTime = 0;
    action = std::move(_action);
    isAction = true;
    const float h = t * 0.5f;
    // The fall from the peak covers jumpH in half the time. With t = 1 and jumpH = 1.5 this is 12,
    // the launch speed 6, and the height at 0.5 s is 3 - 1.5 = 1.5.
    accelerateY = (2 * jumpH) / (h * h);
    speedY = h * accelerateY;
}

void ActionJump::StopAction() {
    isAction = false;
    transform()->SetPosition(endPos);
}

void ActionJump::EndAction() {
    isAction = false;
    transform()->SetPosition(endPos);
    // Taken out before the call, so the callback can start another jump without its action being
    // cleared.
    auto call = std::move(action);
    action = nullptr;
    if (call)
        call();
}

void ActionJump::Update() {
    if (!isAction)
        return;
    acTime += Time::deltaTime();
    if (acTime >= acTotalTime) {
        EndAction();
        return;
    }
    Vector3 p = startPos + delPos * (acTime / acTotalTime);
    p.y += speedY * acTime - 0.5f * accelerateY * acTime * acTime;
    transform()->SetPosition(p);
}
