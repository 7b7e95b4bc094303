/*
 * A start call stores the curve and rewinds the clock. Update then evaluates the curve each frame
 * and writes the position until the time is up, when it lands on the last control point, disarms
 * and calls back. Control points are in the parent's space or in world space, as isLocalPos says.
 * Starting again mid-flight replaces the running curve and drops its callback uncalled.
 */
#include "visual/ActionBezier.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void ActionBezier::Reflect(Reflector& r) {
    r.Field("isBezier3", &ActionBezier::isBezier3);
    r.Field("controlVec_0", &ActionBezier::controlVec_0);
    r.Field("controlVec_1", &ActionBezier::controlVec_1);
    r.Field("controlVec_2", &ActionBezier::controlVec_2);
    r.Field("controlVec_3", &ActionBezier::controlVec_3);
    r.Field("totalTime", &ActionBezier::totalTime);
    r.Field("isLocalPos", &ActionBezier::isLocalPos);
}

// The weights sum to 1. At t = 0.5 they are 0.25, 0.5 and 0.25, so p1 pulls the curve towards it
// while p0 and p2 are its ends.
Vector3 ActionBezier::CalculateCubicBezier2Point(float t, const Vector3& p0, const Vector3& p1,
                                                 const Vector3& p2) {
    const float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

Vector3 ActionBezier::CalculateCubicBezier3Point(float t, const Vector3& p0, const Vector3& p1,
                                                 const Vector3& p2, const Vector3& p3) {
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

void ActionBezier::StartBezier2Move(float _time, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                    bool _isLocal, std::function<void()> _ac) {
    controlVec_0 = p0;
    controlVec_1 = p1;
    controlVec_2 = p2;
    totalTime = _time;
    finishAc = std::move(_ac);
    isLocalPos = _isLocal;
    isBezier3 = false;
    actionTime = 0;
    enableAction = true;
}

void ActionBezier::StartBezier3Move(float _time, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                    const Vector3& p3, bool _isLocal, std::function<void()> _ac) {
    // The quadratic start does the shared set-up but clears isBezier3, so the flag has to be set
    // after it.
    StartBezier2Move(_time, p0, p1, p2, _isLocal, std::move(_ac));
    controlVec_3 = p3;
    isBezier3 = true;
}

void ActionBezier::StopAction() {
    // The object stays where the curve has brought it, and the callback is dropped.
    finishAc = nullptr;
    enableAction = false;
}

void ActionBezier::Update() {
    if (!enableAction)
        return;
    actionTime += Time::deltaTime();
    // Compared before dividing, so a total time of 0 goes straight to the end instead of dividing
    // by 0.
    const float t = actionTime >= totalTime ? 1.0f : actionTime / totalTime;
    const Vector3 p =
        isBezier3 ? CalculateCubicBezier3Point(t, controlVec_0, controlVec_1, controlVec_2, controlVec_3)
                  : CalculateCubicBezier2Point(t, controlVec_0, controlVec_1, controlVec_2);
    if (isLocalPos)
        transform()->SetLocalPosition(p);
    else
        transform()->SetPosition(p);
    if (totalTime <= actionTime) {
        // Taken out first: the callback may start the next curve.
        auto done = std::move(finishAc);
        finishAc = nullptr;
        enableAction = false;
        if (done)
            done();
    }
}
