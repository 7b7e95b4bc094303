#pragma once
// The player's leaderboard name as a field on a screen: a label showing it and a button that
// starts an edit. The edit starts with the old name selected, so typing replaces it (see
// NameEditor); Enter, the pad's A or the button keeps the new name, Escape or the pad's B drops
// it, and so does leaving the screen. While it edits (and to the end of the frame the edit ends
// in) it has the keyboard: no panel acts on Enter, Escape or arrows. The name lives with the
// desktop profile (ServicesSettings::PlayerName) and is drawn with rich text off: it is the
// player's text, not markup.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "services/NameEditor.h"

#include <string>

class Reflector;
class Text;

class PlayerNameField : public Component {
public:
    Ref<Text> nameText;
    // The label's colour while the whole old name is selected.
    Color selectedColor{0.95f, 0.66f, 0.18f, 1};

    void OnClickEdit();
    bool editing() const { return m_edit.editing(); }
    const NameEditor& editor() const { return m_edit; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(Reflector& r);

private:
    void Show();
    void SetEditing(bool on);
    void Commit();
    void Drop();
    int m_lastToggleFrame = -1; // one toggle a frame
    int m_releaseFrame = -1;    // the keyboard goes back to the panels after this frame
    NameEditor m_edit;
    Color m_color{1, 1, 1, 1};
};
