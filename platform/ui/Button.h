#pragma once
// A clickable button: a click (press and release over it) runs its template bindings, then its
// code listeners, while it is interactable. With the colour-tint transition it darkens its target
// graphic while held and greys it out while not interactable.

#include "platform/core/MethodBinding.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"

#include <cstdint>
#include <functional>
#include <vector>

class CanvasGroup;

enum class ButtonTransition { None = 0, ColorTint = 1 };

class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    bool interactable = true;
    ButtonTransition transition = ButtonTransition::ColorTint;
    // Defaults to the graphic on the button's own object.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<MethodBinding> onClick;

    void AddListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_listeners.clear(); }

    // Interactable itself and not switched off by an enclosing CanvasGroup.
    bool IsInteractable() const;
    bool isPressed() const { return m_pressed; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    static void Reflect(Reflector& r);

private:
    // The canvas groups on the button's object and above, nearest first; found again only
    // after the hierarchy or a set of components changed.
    const std::vector<Ref<CanvasGroup>>& EnclosingGroups() const;

    std::vector<std::function<void()>> m_listeners;
    mutable std::vector<Ref<CanvasGroup>> m_groups;
    mutable uint64_t m_groupsVersion = 0;
    bool m_pressed = false;
};
