#pragma once
// The pressed look of a button: it shrinks a little while held and springs back on release,
// eased over a few frames of unscaled time so it also works on paused screens. The darkening
// comes from the button's own pressed tint.

#include "platform/core/Component.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"

class Reflector;

class PressScale : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    float pressedScale = 0.92f;
    // Seconds to reach the pressed or the rest scale.
    float easeTime = 0.08f;

    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    bool pressed() const { return m_pressed; }
    static void Reflect(Reflector& r);

private:
    float m_restScale = 1;
    float m_current = 1; // 1 at rest, pressedScale when held
    bool m_pressed = false;
};
