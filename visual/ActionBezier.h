/*
 * The start calls fill the public fields and set enableAction; Update consumes them frame by frame
 * and clears it at the end. Both curve kinds share one set of fields, so a component runs one
 * curve at a time.
 */
#pragma once
// Moves its object once along a quadratic or cubic Bezier curve in a given time, then calls back.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

#include <functional>

class Reflector;

class ActionBezier : public Component {
public:
    bool isBezier3 = false;
    // In order along the curve. A quadratic ends at controlVec_2 and ignores controlVec_3, which
    // is the end of a cubic.
    Vector3 controlVec_0, controlVec_1, controlVec_2, controlVec_3;
    // Emptied before it is called, so it runs at most once per start; may be empty.
    std::function<void()> finishAc;
    float totalTime = 1;
    float actionTime = 0;
    bool enableAction = false;
    bool isLocalPos = false;

    void StartBezier2Move(float _time, const Vector3& p0, const Vector3& p1, const Vector3& p2, bool _isLocal,
                          std::function<void()> _ac);
    void StartBezier3Move(float _time, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                          const Vector3& p3, bool _isLocal, std::function<void()> _ac);
    void StopAction();

    static Vector3 CalculateCubicBezier2Point(float t, const Vector3& p0, const Vector3& p1,
                                              const Vector3& p2);
    static Vector3 CalculateCubicBezier3Point(float t, const Vector3& p0, const Vector3& p1,
                                              const Vector3& p2, const Vector3& p3);

    void Update() override;
    static void Reflect(Reflector& r);
};
