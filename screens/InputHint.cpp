/*
 * Switches the key of the LocalizedText on the same object as the player changes input. The last
 * input lives in a variable of the file, so all hints agree on it. OnEnable and Update pass what
 * Current finds to Show, which touches the text only on a change.
 */
#include "screens/InputHint.h"

#include "foundation/LocalizedText.h"
#include "foundation/OrnGlobal.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/StaticReset.h"
#include "platform/input/Input.h"

namespace {
InputKind g_last = InputKind::Keys;
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] { g_last = InputKind::Keys; }), true);

bool PadPressed() {
    // Counts on ten consecutive key codes from JoystickButton0.
    for (int b = 0; b < 10; ++b)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + b)))
            return true;
    return false;
}
} // namespace

void InputHint::Reflect(Reflector& r) {
    r.Field("keysKey", &InputHint::keysKey);
    r.Field("padKey", &InputHint::padKey);
    r.Field("touchKey", &InputHint::touchKey);
}

InputKind InputHint::Current() {
    const OrnGlobal* global = OrnGlobal::Instance();
    if (global && global->isMobile)
        return InputKind::Touch;
    // A pad press wins over a key in the same frame; with no press the earlier answer stands.
    if (PadPressed())
        g_last = InputKind::Pad;
    else if (Input::anyKeyDown() || Input::GetMouseButtonDown(0))
        g_last = InputKind::Keys;
    return g_last;
}

void InputHint::OnEnable() {
    // Makes Show write the text even if the kind is unchanged.
    m_any = false;
    Show(Current());
}

void InputHint::Update() {
    if (const InputKind now = Current(); now != m_shown)
        Show(now);
}

void InputHint::Show(InputKind kind) {
    if (m_any && kind == m_shown)
        return;
    m_any = true;
    m_shown = kind;
    const std::string& key = kind == InputKind::Pad ? padKey : kind == InputKind::Touch ? touchKey : keysKey;
    if (auto* text = GetComponent<LocalizedText>(); text && !key.empty()) {
        text->key = key;
        text->Refresh();
    }
}
