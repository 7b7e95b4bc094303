#pragma once
// The records server's address on the settings screen (and the World board): shown as stored,
// and edited in place (Enter or the pad's A starts and keeps an edit, Escape or B drops it):
// letters and digits typed, Backspace or Left takes the last one away, Right adds one, Up and
// Down walk the last character through the letters, digits, '.', ':' and '-'. An address that is
// not an http or https URL of a host is not kept. "http://" is added when it is left out.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "services/KeyboardHold.h"

#include <string>

class Reflector;
class Text;

class RecordsServerField : public Component {
public:
    Ref<Text> serverText;
    Ref<Text> hint;

    void OnClickEdit();
    bool editing() const { return m_editing; }

    // One frame of typing into an address.
    static void EditAddress(std::string& draft);
    // The draft an edit starts from: the stored address without its scheme, or the one
    // scripts/server answers on when none is stored.
    static std::string StartDraft();
    // Keeps the draft as the stored address; false (nothing stored) when it is not one.
    static bool Commit(const std::string& draft);

    void OnEnable() override { Show(); }
    void OnDisable() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    void Show();
    bool m_editing = false;
    bool m_startedThisFrame = false;
    std::string m_draft;
    KeyboardHold m_keys; // while editing, the panels under it ignore the keys
};
