#pragma once
// Editing the player's name, shared by the settings field and the leaderboard screen. The edit
// starts with the whole old name selected, so the first character typed replaces it (Backspace
// or Delete then clears it). Text comes from the platform's text input (keyboard layouts, Shift,
// dead and compose keys, input methods), never from letter keys; Backspace takes one whole
// character, repeats included. Only what PlayerName allows is typed, and nothing past its 20
// characters: the name is counted in characters, never bytes, and a character is never split.
// A pad has no letters: when picking is on, Up and Down walk the last character through letters
// and digits, Right adds one, Left takes the last one away.

#include <string>

class NameEditor {
public:
    // Starts an edit of `name` (whole name selected) and asks the platform for text.
    void Begin(std::string name);
    // Ends it (keeping or dropping the draft is the caller's); gives the text input back.
    void End();
    bool editing() const { return m_editing; }

    // Applies this frame's typing and, with `pickWithPad`, the pad's picking. True when the draft
    // or its selection changed (the composition may change without either: draw Shown() anew).
    bool Apply(bool pickWithPad);

    const std::string& draft() const { return m_draft; }
    bool allSelected() const { return m_selected; }
    // The draft as a field draws it: selected, as it is; otherwise with the input method's
    // composition and a caret after it.
    std::string Shown() const;

private:
    void TakeSelection();
    bool m_editing = false;
    bool m_selected = false;
    std::string m_draft;
};
