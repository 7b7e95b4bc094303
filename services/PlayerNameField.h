#pragma once
// The player's leaderboard name as a field on a screen: a label showing it and a button that
// starts an edit; the keyboard types (letters, digits, space, Backspace), Enter or the button
// keeps the new name, Escape or leaving the screen drops the edit. While it edits (and to the end
// of the frame the edit ends in) it has the keyboard: no panel acts on Enter, Escape or arrows.
// The name lives with the desktop profile (ServicesSettings::PlayerName).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

class Reflector;
class Text;

class PlayerNameField : public Component {
public:
    Ref<Text> nameText;

    void OnClickEdit();
    bool editing() const { return m_editing; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    void Show();
    void SetEditing(bool on);
    bool m_editing = false;
    int m_lastToggleFrame = -1; // one toggle a frame
    int m_releaseFrame = -1;    // the keyboard goes back to the panels after this frame
    std::string m_draft;
};
