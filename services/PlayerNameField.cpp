/*
 * Edits the player's name in place on a label: the draft lives in the NameEditor, the stored name
 * in ServicesSettings, and Show draws whichever of the two applies. A click opens an edit through
 * SetEditing unless the pad's picker takes it over. Update then feeds the editor until a key leads
 * to Commit or Drop. Both close through SetEditing(false), which keeps the keyboard held until
 * Update runs in a later frame.
 */
#include "services/PlayerNameField.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/FocusPanel.h"
#include "platform/ui/Text.h"
#include "screens/InputHint.h"
#include "services/NamePicker.h"
#include "services/ServicesSettings.h"

void PlayerNameField::Reflect(Reflector& r) {
    r.Field("nameText", &PlayerNameField::nameText);
    r.Field("selectedColor", &PlayerNameField::selectedColor);
    r.Method("OnClickEdit", &PlayerNameField::OnClickEdit);
}

// The label's own colour is remembered here, before Show can paint it with selectedColor, so there
// is a colour to go back to.
void PlayerNameField::Awake() {
    if (Text* t = nameText.Get()) {
        t->richText = false;
        m_color = t->color;
    }
}

void PlayerNameField::OnEnable() {
    m_edit.End();
    Show();
}

// Leaving the screen drops the draft and hands the keyboard back at once; clearing m_releaseFrame
// cancels any release still pending.
void PlayerNameField::OnDisable() {
    m_edit.End();
    m_releaseFrame = -1;
    FocusPanel::SetKeyboardTakenBy(this, false);
}

void PlayerNameField::SetEditing(bool on) {
    if (on) {
        m_edit.Begin(ServicesSettings::PlayerName());
        m_releaseFrame = -1;
        FocusPanel::SetKeyboardTakenBy(this, true);
    } else {
        m_edit.End();
        m_releaseFrame = Time::frameCount(); // the key that ended the edit must not act again
    }
    Show();
}

void PlayerNameField::Commit() {
    // Copied first, because SetEditing(false) ends the editor. That call also redraws the old
    // stored name, hence the second Show once the new one is stored.
    const std::string draft = m_edit.draft();
    SetEditing(false);
    ServicesSettings::SetPlayerName(draft);
    Show();
}

void PlayerNameField::Drop() {
    SetEditing(false);
}

void PlayerNameField::OnClickEdit() {
    // Enter reaches this method from Update and may also press the button: without the guard, the
    // second call in that frame would reopen the edit just committed.
    if (m_lastToggleFrame == Time::frameCount())
        return;
    m_lastToggleFrame = Time::frameCount();
    if (m_edit.editing()) {
        Commit();
        return;
    }
    // The picker calls back later, when this field may be gone, so the callback holds a Ref and
    // checks it instead of capturing this.
    const Ref<PlayerNameField> self(this);
    if (NamePicker::EditPlayerNameWithPad([self] {
            if (PlayerNameField* field = self.Get())
                field->Show();
        }))
        return;
    SetEditing(true);
}

void PlayerNameField::Update() {
    InputHint::Current(); // keeps track of the input in use, for the pad's A
    if (!m_edit.editing()) {
        // An edit ended in frame 200 gives the keyboard back in frame 201 at the earliest.
        if (m_releaseFrame >= 0 && Time::frameCount() > m_releaseFrame) {
            m_releaseFrame = -1;
            FocusPanel::SetKeyboardTakenBy(this, false);
        }
        return;
    }
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0))
        OnClickEdit();
    else if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1))
        Drop();
    else {
        m_edit.Apply(false);
        Show();
    }
}

void PlayerNameField::Show() {
    Text* t = nameText.Get();
    if (!t)
        return;
    t->richText = false;
    std::string shown = m_edit.editing() ? m_edit.Shown() : ServicesSettings::PlayerName();
    if (t->text != shown)
        t->SetText(std::move(shown));
    t->color = m_edit.editing() && m_edit.allSelected() ? selectedColor : m_color;
}
