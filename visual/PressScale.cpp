/*
 * Moves one scale factor toward the pressed or the rest target: the pointer handlers only set a
 * flag, Update eases the factor and applies it, and OnDisable resets both.
 */
#include "visual/PressScale.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <algorithm>

void PressScale::Reflect(Reflector& r) {
    r.Field("pressedScale", &PressScale::pressedScale);
    r.Field("easeTime", &PressScale::easeTime);
}

void PressScale::Awake() {
    m_restScale = transform()->localScale().x;
}

void PressScale::OnDisable() {
    // A button hidden while held comes back at rest.
    m_pressed = false;
    m_current = 1;
    transform()->SetLocalScale(Vector3(m_restScale, m_restScale, m_restScale));
}

void PressScale::OnPointerDown(PointerEventData&) {
    m_pressed = true;
}
void PressScale::OnPointerUp(PointerEventData&) {
    m_pressed = false;
}

void PressScale::Update() {
    const float target = m_pressed ? pressedScale : 1.0f;
    if (m_current == target)
        return;
    // With the defaults a 0.016 s frame steps 0.08 * 0.016 / 0.08 = 0.016, so a press takes five
    // frames. A zero easeTime steps 1, and the clamp below stops it at the target.
    const float step = easeTime > 0 ? (1.0f - pressedScale) * Time::unscaledDeltaTime() / easeTime : 1.0f;
    m_current = m_current < target ? std::min(target, m_current + step) : std::max(target, m_current - step);
    const float s = m_restScale * m_current;
    transform()->SetLocalScale(Vector3(s, s, s));
}
