#pragma once
// Moves its object once in a straight line to a point in a given time, then calls back.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

#include <functional>

class Reflector;

class ActionMove : public Component {
public:
    Vector3 pointSart;
    Vector3 pointEnd;
    std::function<void()> finishAction;
    float moveT = 0;
    float totalTime = 1;
    bool enableMove = false;
    bool isLocalPos = false;

    void StartMove(float _time, const Vector3& _end, bool isLocal, std::function<void()> _ac);
    void StopMove();

    void Update() override;
    static void Reflect(Reflector& r);
};
