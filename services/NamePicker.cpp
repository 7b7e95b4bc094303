/*
 * Lets a name be put together from a grid of characters and hands the result to whoever opened the
 * picker. Open stores the draft and a callback; keys and buttons end up in the same OnClick
 * methods, which change the draft and redraw through Show. Done and Cancel both go through Close,
 * and only Done runs the callback. The grid's order in Characters, the cells and the mark share
 * one index, so the three must stay in step.
 */
#include "services/NamePicker.h"

#include "platform/core/GameObject.h"
#include "platform/core/PlayerName.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/core/Utf8.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/InputHint.h"
#include "services/ServicesSettings.h"

#include <algorithm>

void NamePicker::Reflect(Reflector& r) {
    r.Field("screen", &NamePicker::screen);
    r.Field("draftText", &NamePicker::draftText);
    r.Field("cells", &NamePicker::cells);
    r.Field("columns", &NamePicker::columns);
    r.Field("cellColor", &NamePicker::cellColor);
    r.Field("markColor", &NamePicker::markColor);
    r.Method("OnClickLetter", &NamePicker::OnClickLetter);
    r.Method("OnClickDelete", &NamePicker::OnClickDelete);
    r.Method("OnClickDone", &NamePicker::OnClickDone);
    r.Method("OnClickCancel", &NamePicker::OnClickCancel);
}

const std::vector<std::string>& NamePicker::Characters() {
    // As scripts/gen-menu-content lays them out: two rows of capitals, two of small letters, then
    // the digits, '-', '.' and the space.
    static const std::vector<std::string> all = [] {
        // The string holds 65 characters, which fill five rows of 13 exactly.
        std::vector<std::string> out;
        for (const char* row : {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-. "})
            for (const char* c = row; *c; ++c)
                out.emplace_back(1, *c);
        return out;
    }();
    return all;
}

void NamePicker::Awake() {
    s_instance = Ref<NamePicker>(this);
    if (Text* t = draftText.Get())
        t->richText = false; // the player's text, not markup
    if (GameObject* s = screen.Get())
        s->SetActive(false);
}

void NamePicker::OnDestroy() {
    // Cleared only while it still points here, so an old picker going away does not unregister one
    // that woke after it.
    if (s_instance.Get() == this)
        s_instance.Reset();
}

void NamePicker::OnDisable() {
    m_keys.Release(this);
}

bool NamePicker::isOpen() const {
    return screen && screen->activeSelf();
}

// Replaces the draft and the callback of an edit still open, without running that callback. The
// mark goes back to the first cell.
void NamePicker::Open(const std::string& name, std::function<void(const std::string&)> done) {
    m_draft = name;
    m_done = std::move(done);
    m_mark = 0;
    m_openedFrame = Time::frameCount(); // the A that opened it adds nothing
    if (GameObject* s = screen.Get())
        s->SetActive(true);
    m_keys.Set(this, true);
    Show();
}

bool NamePicker::EditPlayerNameWithPad(std::function<void()> kept) {
    NamePicker* picker = Instance();
    if (!picker || InputHint::Current() != InputKind::Pad)
        return false;
    // A picker already open keeps its draft and its first callback, and the new `kept` is not
    // used. The answer is still true, so the caller does not start an edit of its own beside it.
    if (!picker->isOpen())
        picker->Open(ServicesSettings::PlayerName(), [kept = std::move(kept)](const std::string& name) {
            // Stored before `kept` runs, because a caller such as the leaderboard redraws from the
            // stored name.
            ServicesSettings::SetPlayerName(name);
            if (kept)
                kept();
        });
    return true;
}

void NamePicker::Close() {
    m_done = nullptr;
    m_keys.Set(this, false); // the panels have the keys again after this frame
    if (GameObject* s = screen.Get())
        s->SetActive(false);
}

// Refuses a character when the draft is full or the name's rules forbid it. Only the first code
// point is tested while the whole string is appended, so callers must pass a single character, as
// the grid's cells are.
void NamePicker::Add(const std::string& character) {
    std::size_t at = 0;
    char32_t cp = 0;
    if (Utf8::Length(m_draft) >= PlayerName::kMaxCharacters || !Utf8::Next(character, at, cp) ||
        !PlayerName::Allows(cp))
        return;
    if (cp == ' ' && m_draft.empty())
        return; // a name does not start with a space (it would be trimmed away)
    m_draft += character;
    Show();
}

void NamePicker::OnClickLetter(int index) {
    const std::vector<std::string>& all = Characters();
    if (index < 0 || index >= static_cast<int>(all.size()))
        return;
    // The mark follows a mouse press too, so the pad goes on from the letter last pressed.
    m_mark = index;
    Add(all[static_cast<std::size_t>(index)]);
}

void NamePicker::OnClickDelete() {
    Utf8::PopBack(m_draft);
    Show();
}

void NamePicker::OnClickDone() {
    // Close empties m_done, so the callback is moved out first. It runs last, when the picker is
    // already closed and the keys are on their way back.
    auto done = std::move(m_done);
    const std::string name = m_draft;
    Close();
    if (done)
        done(name);
}

void NamePicker::OnClickCancel() {
    Close();
}

// Moves the mark by one cell, wrapping at each edge; adding cols or rows before the remainder
// keeps it from going negative. With 13 columns, Left from 0 gives column 12, and Up from 0 gives
// row 4, cell 52. With 10 columns there are 7 rows, the last with 5 cells: Down from 59 comes to
// 69, which min cuts to 64, the last cell.
void NamePicker::Move(int dx, int dy) {
    const int n = static_cast<int>(Characters().size());
    const int cols = std::max(1, columns);
    const int rows = (n + cols - 1) / cols;
    // Across a row and down a column, round at the ends.
    const int col = (m_mark % cols + dx + cols) % cols;
    const int row = (m_mark / cols + dy + rows) % rows;
    m_mark = std::min(row * cols + col, n - 1);
    Show();
}

void NamePicker::Show() {
    if (Text* t = draftText.Get()) {
        // The underscore stands for room left, so a draft at full length is drawn without it.
        const std::string shown = m_draft + (Utf8::Length(m_draft) < PlayerName::kMaxCharacters ? "_" : "");
        if (t->text != shown)
            t->SetText(shown);
    }
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (Image* img = cells[i].Get())
            img->color = static_cast<int>(i) == m_mark ? markColor : cellColor;
}

void NamePicker::Update() {
    // Ticked before the return below, since the keyboard is released in a frame after the picker
    // has closed.
    m_keys.Tick(this);
    // Skips the frame it opened in. After that, one action is taken a frame, the first match in
    // the chain: Start is tested before Escape because both are down when it is pressed, and the
    // other order would drop the name.
    if (!isOpen() || m_openedFrame == Time::frameCount())
        return;
    // A pad's Start arrives as Escape too: Start keeps, Back or Escape alone drops.
    if (Input::GetKeyDown(KeyCode::JoystickButton6))
        OnClickDone();
    else if (Input::GetKeyDown(KeyCode::JoystickButton4) || Input::GetKeyDown(KeyCode::Escape))
        OnClickCancel();
    else if (Input::GetKeyDown(KeyCode::JoystickButton0) || Input::GetKeyDown(KeyCode::Return))
        OnClickLetter(m_mark);
    else if (Input::GetKeyDown(KeyCode::JoystickButton1) || Input::GetKeyDown(KeyCode::JoystickButton3) ||
             Input::GetKeyDown(KeyCode::Backspace))
        OnClickDelete();
    else if (Input::GetKeyDown(KeyCode::LeftArrow))
        Move(-1, 0);
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        Move(1, 0);
    else if (Input::GetKeyDown(KeyCode::UpArrow))
        Move(0, -1);
    else if (Input::GetKeyDown(KeyCode::DownArrow))
        Move(0, 1);
}
