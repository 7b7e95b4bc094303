#pragma once
// The records server's address on the settings screen (and the World board): shown as stored, and
// edited in place from the platform's text input as the player's name is (services/NameEditor):
// the edit starts with the whole address selected, so typing replaces it; whole characters, at
// most 200 of them, printable ASCII only (an address has no spaces). Enter, the pad's A or the
// button keeps it, Escape or B drops it. Only an http or https address of a host (and a port) is
// kept: "http://" is added when no scheme is typed, and anything else is refused with a toast that
// says what an address looks like, the edit staying open to be mended.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "services/KeyboardHold.h"
#include "services/NameEditor.h"

#include <string>

class Reflector;
class Text;

class RecordsServerField : public Component {
public:
    Ref<Text> serverText;
    Ref<Text> hint;

    static constexpr std::size_t kMaxCharacters = 200;
    static NameEditor::Rules AddressRules();

    void OnClickEdit();
    bool editing() const { return m_edit.editing(); }
    const NameEditor& editor() const { return m_edit; }

    // The draft an edit starts from: the stored address, or the one scripts/server answers on
    // when none is stored.
    static std::string StartDraft();
    // The address a draft stands for ("http://" added when it has no scheme, spaces around it
    // dropped), "" when it is none.
    static std::string AddressOf(const std::string& draft);
    // Keeps the draft as the stored address; false (nothing stored) when it is not one.
    static bool Commit(const std::string& draft);
    // The message for a draft that is not an address.
    static std::string RefusedMessage(const std::string& draft);

    void Awake() override;
    void OnEnable() override { Show(); }
    void OnDisable() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    void Show();
    void Stop();
    NameEditor m_edit{AddressRules()};
    int m_lastToggleFrame = -1; // one toggle a frame
    KeyboardHold m_keys;        // while editing, the panels under it ignore the keys
};
