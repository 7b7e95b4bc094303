#include "services/NameEditor.h"

#include "platform/core/PlayerName.h"
#include "platform/core/Utf8.h"
#include "platform/input/Input.h"

#include <string_view>

namespace {
// The letters a pad picks from, in the order Up walks them.
constexpr std::string_view kPickable = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";

bool Full(const std::string& draft) {
    return Utf8::Length(draft) >= PlayerName::kMaxCharacters;
}
} // namespace

void NameEditor::Begin(std::string name) {
    m_draft = std::move(name);
    m_editing = true;
    m_selected = !m_draft.empty();
    Input::SetTextInputActive(true);
}

void NameEditor::End() {
    if (m_editing)
        Input::SetTextInputActive(false);
    m_editing = false;
    m_selected = false;
}

void NameEditor::TakeSelection() {
    if (m_selected)
        m_draft.clear();
    m_selected = false;
}

bool NameEditor::Apply(bool pickWithPad) {
    if (!m_editing)
        return false;
    const std::string before = m_draft;
    const bool wasSelected = m_selected;
    const std::string& typed = Input::inputString();
    for (std::size_t at = 0; at < typed.size();) {
        const std::size_t start = at;
        char32_t cp = 0;
        if (!Utf8::Next(typed, at, cp) || !PlayerName::Allows(cp))
            continue;
        TakeSelection();
        if (Full(m_draft))
            break;
        m_draft.append(typed, start, at - start);
    }
    int erase = Input::backspaceCount();
    if (erase > 0 && m_selected) {
        TakeSelection(); // the first Backspace clears the selected name
        --erase;
    }
    for (; erase > 0 && !m_draft.empty(); --erase)
        Utf8::PopBack(m_draft);
    if (Input::GetKeyDown(KeyCode::Delete))
        TakeSelection();
    // Moving the caret keeps the name and drops the selection (the caret stays at the end).
    for (KeyCode k : {KeyCode::Home, KeyCode::End})
        if (Input::GetKeyDown(k))
            m_selected = false;
    if (pickWithPad) {
        const bool left = Input::GetKeyDown(KeyCode::LeftArrow),
                   right = Input::GetKeyDown(KeyCode::RightArrow);
        const bool up = Input::GetKeyDown(KeyCode::UpArrow), down = Input::GetKeyDown(KeyCode::DownArrow);
        if (left || right || up || down)
            m_selected = false; // a pad edits the name it was given
        if (left)
            Utf8::PopBack(m_draft);
        if (right && !Full(m_draft))
            m_draft += kPickable.front();
        if (up != down) {
            const std::size_t n = kPickable.size();
            // The last character steps to its neighbour in the list; one that is not in it (a typed
            // accent) or none at all starts at the list's first or last.
            const std::size_t at = m_draft.empty() || static_cast<unsigned char>(m_draft.back()) >= 0x80
                                       ? std::string_view::npos
                                       : kPickable.find(m_draft.back());
            const std::size_t next =
                at == std::string_view::npos ? (up ? 0 : n - 1) : (up ? (at + 1) % n : (at + n - 1) % n);
            if (!m_draft.empty())
                Utf8::PopBack(m_draft);
            m_draft += kPickable[next];
        }
    }
    return m_draft != before || m_selected != wasSelected;
}

std::string NameEditor::Shown() const {
    if (m_selected)
        return m_draft;
    std::string shown = m_draft;
    if (!Full(m_draft)) {
        // The composition is only drawn, not kept; it cannot push the name past its length.
        const std::string& composing = Input::compositionString();
        std::size_t room = PlayerName::kMaxCharacters - Utf8::Length(m_draft);
        for (std::size_t at = 0; at < composing.size() && room > 0;) {
            const std::size_t start = at;
            char32_t cp = 0;
            if (Utf8::Next(composing, at, cp) && PlayerName::Allows(cp)) {
                shown.append(composing, start, at - start);
                --room;
            }
        }
    }
    return shown + "_";
}
