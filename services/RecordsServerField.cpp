#include "services/RecordsServerField.h"

#include "foundation/TextFormat.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/OsBridge.h"
#include "platform/services/RecordsClient.h"
#include "platform/ui/Text.h"
#include "services/OrnRecords.h"
#include "services/ScreenText.h"

namespace {
bool AddressCharacter(char32_t cp) {
    return cp > 0x20 && cp < 0x7f;
}
} // namespace

void RecordsServerField::Reflect(Reflector& r) {
    r.Field("serverText", &RecordsServerField::serverText);
    r.Field("hint", &RecordsServerField::hint);
    r.Method("OnClickEdit", &RecordsServerField::OnClickEdit);
}

NameEditor::Rules RecordsServerField::AddressRules() {
    return {&AddressCharacter, kMaxCharacters};
}

std::string RecordsServerField::StartDraft() {
    const std::string url = OrnRecords::StoredServer();
    return url.empty() ? "http://127.0.0.1:8620" : url;
}

std::string RecordsServerField::AddressOf(const std::string& draft) {
    const size_t first = draft.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    std::string url = draft.substr(first, draft.find_last_not_of(' ') - first + 1);
    if (url.find("://") == std::string::npos)
        url = "http://" + url;
    return RecordsClient::IsServerUrl(url) ? url : "";
}

bool RecordsServerField::Commit(const std::string& draft) {
    const std::string url = AddressOf(draft);
    return !url.empty() && OrnRecords::SetStoredServer(url);
}

std::string RecordsServerField::RefusedMessage(const std::string& draft) {
    return TextFormat::Fill(ScreenText::Words("RecordsServerBad"), {TextFormat::Shortened(draft, 60)});
}

void RecordsServerField::Awake() {
    if (Text* t = serverText.Get())
        t->richText = false; // the player's text, not markup
}

void RecordsServerField::Stop() {
    m_edit.End();
    m_keys.Set(this, false);
    Show();
}

void RecordsServerField::OnClickEdit() {
    if (m_lastToggleFrame == Time::frameCount())
        return;
    m_lastToggleFrame = Time::frameCount();
    if (!m_edit.editing()) {
        m_edit.Begin(StartDraft());
        m_keys.Set(this, true);
        Show();
        return;
    }
    if (Commit(m_edit.draft()))
        Stop();
    else
        OsBridge::Current().Toast(RefusedMessage(m_edit.draft()), ToastLength::Long);
}

void RecordsServerField::OnDisable() {
    m_edit.End();
    m_keys.Release(this);
}

void RecordsServerField::Show() {
    const std::string stored = OrnRecords::StoredServer();
    ScreenText::Show(serverText, m_edit.editing() ? m_edit.Shown()
                                 : stored.empty() ? ScreenText::Words("RecordsServerNone")
                                                  : stored);
    ScreenText::Show(hint,
                     ScreenText::Words(m_edit.editing() ? "RecordsServerEditing" : "RecordsServerEdit"));
}

void RecordsServerField::Update() {
    m_keys.Tick(this);
    if (!m_edit.editing() || m_lastToggleFrame == Time::frameCount())
        return; // the press that started it types nothing
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0))
        OnClickEdit();
    else if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1))
        Stop();
    else {
        m_edit.Apply(false);
        Show(); // the input method's composition is drawn too
    }
}
