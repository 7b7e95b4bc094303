#include "services/PlayerNameField.h"

#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/FocusPanel.h"
#include "platform/ui/Text.h"
#include "services/LeaderboardUICon.h"
#include "services/ServicesSettings.h"

void PlayerNameField::Reflect(Reflector& r) {
    r.Field("nameText", &PlayerNameField::nameText);
    r.Method("OnClickEdit", &PlayerNameField::OnClickEdit);
}

void PlayerNameField::OnEnable() {
    m_editing = false;
    Show();
}

void PlayerNameField::OnDisable() {
    m_editing = false;
    m_releaseFrame = -1;
    FocusPanel::SetKeyboardTakenBy(this, false);
}

void PlayerNameField::SetEditing(bool on) {
    m_editing = on;
    if (on) {
        m_releaseFrame = -1;
        FocusPanel::SetKeyboardTakenBy(this, true);
    } else {
        m_releaseFrame = Time::frameCount(); // the key that ended the edit must not act again
    }
}

void PlayerNameField::OnClickEdit() {
    if (m_lastToggleFrame == Time::frameCount())
        return;
    m_lastToggleFrame = Time::frameCount();
    if (m_editing) {
        SetEditing(false);
        ServicesSettings::SetPlayerName(m_draft);
    } else {
        m_draft = ServicesSettings::PlayerName();
        SetEditing(true);
    }
    Show();
}

void PlayerNameField::Update() {
    if (!m_editing) {
        if (m_releaseFrame >= 0 && Time::frameCount() > m_releaseFrame) {
            m_releaseFrame = -1;
            FocusPanel::SetKeyboardTakenBy(this, false);
        }
        return;
    }
    const std::string before = m_draft;
    LeaderboardUICon::ApplyTyping(m_draft);
    if (Input::GetKeyDown(KeyCode::Return))
        OnClickEdit();
    else if (Input::GetKeyDown(KeyCode::Escape)) {
        SetEditing(false);
        Show();
    } else if (m_draft != before)
        Show();
}

void PlayerNameField::Show() {
    if (nameText)
        nameText->SetText(m_editing ? m_draft + "_" : ServicesSettings::PlayerName());
}
