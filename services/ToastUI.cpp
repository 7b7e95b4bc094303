/*
 * Shows the desktop bridge's toasts on a panel. Awake registers a handler that passes messages to
 * Show, Show starts a countdown, and Update hides the panel when it runs out.
 */
#include "services/ToastUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

void ToastUI::Reflect(Reflector& r) {
    r.Field("panel", &ToastUI::panel);
    r.Field("label", &ToastUI::label);
}

void ToastUI::Awake() {
    // The handler holds a Ref and tests Get() on each call, so a toast that finds no component is
    // dropped.
    Ref<ToastUI> self(this);
    DesktopOsBridge::SetToastHandler([self](const std::string& message, ToastLength length) {
        if (ToastUI* t = self.Get())
            t->Show(message, length);
    });
    if (GameObject* p = panel.Get())
        p->SetActive(false);
}

void ToastUI::Show(const std::string& message, ToastLength length) {
    if (label)
        label->SetText(message);
    m_remaining = ToastSeconds(length);
    if (GameObject* p = panel.Get())
        p->SetActive(true);
}

void ToastUI::Update() {
    if (m_remaining <= 0)
        return;
    m_remaining -= Time::unscaledDeltaTime();
    // Clamping to 0 keeps remaining() from going negative.
    if (m_remaining <= 0) {
        m_remaining = 0;
        if (GameObject* p = panel.Get())
            p->SetActive(false);
    }
}

void ToastUI::OnDestroy() {
    DesktopOsBridge::SetToastHandler(nullptr);
}
