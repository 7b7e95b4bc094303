#pragma once
// The one rule for a player's name, wherever it comes from: typed in a field, the desktop's
// $USER, the leaderboard file, a server's answer. A name is at most 20 characters (code points,
// never bytes) of valid UTF-8 with no control characters (C0, DEL, C1), no bidirectional
// embeddings, overrides or isolates, no line or paragraph separators and no invisible format
// characters (BOM, tags, noncharacters); other spaces count as a plain space, and spaces at
// either end are trimmed. Markup such as "<color=...>" is kept as text: the labels that show
// names draw them with rich text off.

#include <cstddef>
#include <string>
#include <string_view>

class PlayerName {
public:
    PlayerName() = delete;
    static constexpr std::size_t kMaxCharacters = 20;

    // What is left of `name` under the rule; "" when nothing is. Clean(Clean(x)) == Clean(x).
    static std::string Clean(std::string_view name);
    // Whether a name may hold this character at all (a space does, though not at either end).
    static bool Allows(char32_t cp);
    // True when `name` is exactly what Clean leaves of it.
    static bool IsClean(std::string_view name) { return Clean(name) == name; }
};
