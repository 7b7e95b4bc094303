/*
 * Turns pointer events into a pressed state, a tint and calls to the click handlers.
 * IsInteractable is the shared gate: presses, clicks and the tint all ask it, and it combines the
 * button's own flag with the enclosing canvas groups. The list of groups is cached, but their
 * flags are read on every call, so switching a group off takes effect without a notification.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasGroup.h"

bool Button::IsInteractable() const {
    if (!interactable)
        return false;
    // Goes outwards from the nearest group. A group that ignores its parents still applies its own
    // flag before the walk stops, and a disabled group is passed over entirely.
    for (const Ref<CanvasGroup>& ref : EnclosingGroups())
        if (const CanvasGroup* g = ref.Get(); g && g->isActiveAndEnabled()) {
            if (!g->interactable)
                return false;
            if (g->ignoreParentGroups)
                break;
        }
    return true;
}

const std::vector<Ref<CanvasGroup>>& Button::EnclosingGroups() const {
    const uint64_t version = GameObject::structureVersion();
    // Any change of structure version rebuilds the whole list, even one far from this button.
    if (m_groupsVersion != version) {
        m_groupsVersion = version;
        m_groups.clear();
        for (Transform* t = transform(); t; t = t->parent())
            if (CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>())
                m_groups.emplace_back(g);
    }
    return m_groups;
}

void Button::Awake() {
    // A graphic that was already assigned is kept.
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

void Button::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left && IsInteractable())
        m_pressed = true;
}

void Button::OnPointerUp(PointerEventData& eventData) {
    // Does not ask IsInteractable, so a button switched off while held is still released.
    if (eventData.button == PointerButton::Left)
        m_pressed = false;
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable())
        return;
    // Copies: a listener may change the button (or destroy it at once in a tool).
    const std::vector<MethodBinding> bindings = onClick;
    for (const MethodBinding& b : bindings)
        b.Invoke();
    const auto listeners = m_listeners;
    for (const auto& l : listeners)
        if (l)
            l();
}

void Button::OnDisable() {
    // Without this, a button disabled while held would come back looking pressed.
    m_pressed = false;
    if (Graphic* g = targetGraphic.Get(); g && transition == ButtonTransition::ColorTint)
        g->SetStateTint(Color::white);
}

void Button::LateUpdate() {
    Graphic* g = targetGraphic.Get();
    if (!g || transition != ButtonTransition::ColorTint)
        return;
    // Disabled wins over pressed, so a held button greys out as soon as a group switches it off.
    g->SetStateTint(!IsInteractable() ? disabledColor : m_pressed ? pressedColor : normalColor);
}

void Button::Reflect(Reflector& r) {
    r.Field("interactable", &Button::interactable);
    r.Field("transition", &Button::transition);
    r.Field("targetGraphic", &Button::targetGraphic);
    r.Field("normalColor", &Button::normalColor);
    r.Field("pressedColor", &Button::pressedColor);
    r.Field("disabledColor", &Button::disabledColor);
    r.Field("onClick", &Button::onClick);
}
