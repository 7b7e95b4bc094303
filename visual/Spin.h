#pragma once
// Turns its object steadily: stars, the finish flags.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class Reflector;

class Spin : public Component {
public:
    Vector3 degreesPerSecond{0, 90, 0};
    // Bob up and down by this many metres (0: no bobbing), once every bobPeriod seconds.
    float bobHeight = 0;
    float bobPeriod = 2;

    void Start() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    Vector3 m_origin;
    float m_time = 0;
};
