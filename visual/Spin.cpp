/*
 * Advances a rotation and an optional sine bob by the frame's delta time.
 */
#include "visual/Spin.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"

#include <cmath>

void Spin::Reflect(Reflector& r) {
    r.Field("degreesPerSecond", &Spin::degreesPerSecond);
    r.Field("bobHeight", &Spin::bobHeight);
    r.Field("bobPeriod", &Spin::bobPeriod);
}

void Spin::Start() {
    // The bob is measured from this position, so offsets never accumulate.
    m_origin = transform()->localPosition();
}

void Spin::Update() {
    const float dt = Time::deltaTime();
    m_time += dt;
    transform()->SetLocalRotation(transform()->localRotation() * Quaternion::Euler(degreesPerSecond * dt));
    // A positive period keeps the division valid. With height 1 and period 2, time 0.5 gives the
    // peak, +1.
    if (bobHeight != 0 && bobPeriod > 0)
        transform()->SetLocalPosition(
            m_origin + Vector3(0, bobHeight * std::sin(2 * Mathf::PI * m_time / bobPeriod), 0));
}
