#pragma once
// Throws its object once from one world point to another along a parabola that peaks jumpH above
// the straight line at half time, then calls back.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

#include <functional>

class Reflector;

class ActionJump : public Component {
public:
    Vector3 startPos, endPos, delPos;
    float acTotalTime = 1;
    float acTime = 0;
    bool isAction = false;
    std::function<void()> action;
    float speedY = 0;
    float accelerateY = 0;

    bool IsAction() const { return isAction; }
    void StartJump(const Vector3& sPos, const Vector3& ePos, float t, std::function<void()> _action,
                   float jumpH = 1.5f);
    // Lands at once without calling back.
    void StopAction();
    // Lands and calls back.
    void EndAction();

    void Update() override;
    static void Reflect(Reflector& r);
};
