/*
 * Edits the records server's address with keyboard or pad, using a draft that is stored only when
 * it passes as a server URL. OnClickEdit both opens and closes an edit; Update sends Enter to it,
 * handles Escape itself and passes other frames to EditAddress. m_keys holds the keyboard from the
 * start of an edit to its end, and Show draws the draft or the stored address.
 */
#include "services/RecordsServerField.h"

#include "platform/core/Reflector.h"
#include "platform/input/Input.h"
#include "platform/services/RecordsClient.h"
#include "platform/ui/Text.h"
#include "services/OrnRecords.h"
#include "services/ScreenText.h"

namespace {
// What an address is typed with; Up and Down walk the last character through it.
constexpr std::string_view kAddressCharacters = "abcdefghijklmnopqrstuvwxyz0123456789.:-";
} // namespace

void RecordsServerField::Reflect(Reflector& r) {
    r.Field("serverText", &RecordsServerField::serverText);
    r.Field("hint", &RecordsServerField::hint);
    r.Method("OnClickEdit", &RecordsServerField::OnClickEdit);
}

// Handles every key that went down this frame in a fixed order: letters, digits, removal, Right,
// then Up or Down. So Up acts on a letter typed in the same frame. The loops rely on KeyCode
// numbering A to Z and Alpha0 to Alpha9 consecutively.
void RecordsServerField::EditAddress(std::string& draft) {
    for (int k = 0; k < 26; ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + k)))
            draft += static_cast<char>('a' + k);
    for (int k = 0; k < 10; ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + k)))
            draft += static_cast<char>('0' + k);
    if ((Input::GetKeyDown(KeyCode::Backspace) || Input::GetKeyDown(KeyCode::LeftArrow)) && !draft.empty())
        draft.pop_back();
    if (Input::GetKeyDown(KeyCode::RightArrow))
        draft += kAddressCharacters.front();
    const bool up = Input::GetKeyDown(KeyCode::UpArrow), down = Input::GetKeyDown(KeyCode::DownArrow);
    // Up and Down together cancel out. The walk wraps over the 39 characters: Up on 'b' (1) gives
    // 'c' (2), Up on '-' (38) gives (38 + 1) % 39 = 0, 'a', and Down on 'a' gives (0 + 38) % 39 =
    // 38, '-'. Adding n before subtracting keeps the unsigned index from wrapping below zero. With
    // an empty draft, or a last character outside the set, Up starts at 'a' and Down at '-'.
    if (up != down) {
        const size_t n = kAddressCharacters.size();
        const size_t at = draft.empty() ? std::string_view::npos : kAddressCharacters.find(draft.back());
        const size_t next =
            at == std::string_view::npos ? (up ? 0 : n - 1) : (up ? (at + 1) % n : (at + n - 1) % n);
        if (!draft.empty())
            draft.pop_back();
        draft += kAddressCharacters[next];
    }
    // Beyond 120 characters the newest ones are cut off.
    if (draft.size() > 120)
        draft.resize(120);
}

std::string RecordsServerField::StartDraft() {
    std::string url = OrnRecords::StoredServer();
    for (const std::string scheme : {"http://", "https://"})
        if (url.rfind(scheme, 0) == 0)
            url = url.substr(scheme.size());
    return url.empty() ? "127.0.0.1:8620" : url;
}

bool RecordsServerField::Commit(const std::string& draft) {
    const std::string url = draft.rfind("http", 0) == 0 ? draft : "http://" + draft;
    return RecordsClient::IsServerUrl(url) && OrnRecords::SetStoredServer(url);
}

void RecordsServerField::OnClickEdit() {
    if (m_editing) {
        // A refused address leaves the edit open with its draft and the keyboard still held, so
        // the player can correct it or press Escape.
        if (Commit(m_draft)) {
            m_editing = false;
            m_keys.Set(this, false);
        }
        Show();
        return;
    }
    m_editing = true;
    m_startedThisFrame = true;
    m_draft = StartDraft();
    m_keys.Set(this, true);
    Show();
}

void RecordsServerField::OnDisable() {
    // The draft is not stored; m_draft keeps its old text, but the next OnClickEdit overwrites it.
    m_editing = false;
    m_keys.Release(this);
}

void RecordsServerField::Show() {
    const std::string stored = OrnRecords::StoredServer();
    ScreenText::Show(serverText, m_editing        ? m_draft + "_"
                                 : stored.empty() ? ScreenText::Words("RecordsServerNone")
                                                  : stored);
    ScreenText::Show(hint, ScreenText::Words(m_editing ? "RecordsServerEditing" : "RecordsServerEdit"));
}

void RecordsServerField::Update() {
    // Ticked before the m_editing test, so the hold still gets its frames after an edit has ended.
    m_keys.Tick(this);
    if (!m_editing)
        return;
    if (m_startedThisFrame) {
        m_startedThisFrame = false; // the press that started it types nothing
        return;
    }
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0)) {
        OnClickEdit();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1)) {
        m_editing = false;
        m_keys.Set(this, false);
        Show();
        return;
    }
    const std::string before = m_draft;
    EditAddress(m_draft);
    if (m_draft != before)
        Show();
}
