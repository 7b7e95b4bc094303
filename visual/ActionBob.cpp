/*
 * Saves the local position in Start, then has Update place the object at a sine offset from it,
 * driven by accumulated frame time.
 */
#include "visual/ActionBob.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

#include <cmath>

void ActionBob::Reflect(Reflector& r) {
    r.Field("height", &ActionBob::height);
    r.Field("period", &ActionBob::period);
}

void ActionBob::Start() {
    m_origin = transform()->localPosition();
    m_time = 0;
}

void ActionBob::Update() {
    // Avoids dividing by zero below; the object simply stays put.
    if (period <= 0)
        return;
    m_time += Time::deltaTime();
    transform()->SetLocalPosition(m_origin +
                                  Vector3(0, height * std::sin(2 * Mathf::PI * m_time / period), 0));
}
