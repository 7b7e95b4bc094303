/*
 * StartMove takes the object's current position as the start, in the space isLocal selects. Update
 * advances a fraction from 0 to 1 and interpolates until it is full, then calls back. A new start
 * mid-move leaves from wherever the object is and drops the old callback.
 */
#include "visual/ActionMove.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void ActionMove::Reflect(Reflector& r) {
    r.Field("pointEnd", &ActionMove::pointEnd);
    r.Field("totalTime", &ActionMove::totalTime);
    r.Field("isLocalPos", &ActionMove::isLocalPos);
}

void ActionMove::StartMove(float _time, const Vector3& _end, bool isLocal, std::function<void()> _ac) {
    pointEnd = _end;
    finishAction = std::move(_ac);
    totalTime = _time;
    isLocalPos = isLocal;
    moveT = 0;
    enableMove = true;
    pointSart = isLocal ? transform()->localPosition() : transform()->position();
}

void ActionMove::StopMove() {
    finishAction = nullptr;
    enableMove = false;
}

void ActionMove::Update() {
    if (!enableMove)
        return;
    moveT += Time::deltaTime() / totalTime;
    const bool done = moveT >= 1;
    // The last frame uses the end point itself, so a late frame does not overshoot.
    const Vector3 p = done ? pointEnd : Vector3::LerpUnclamped(pointSart, pointEnd, moveT);
    if (isLocalPos)
        transform()->SetLocalPosition(p);
    else
        transform()->SetPosition(p);
    if (done) {
        // Taken out first, as the callback may start the next move and fill finishAction again.
        auto call = std::move(finishAction);
        finishAction = nullptr;
        enableMove = false;
        if (call)
            call();
    }
}
