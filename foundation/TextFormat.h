#pragma once
// Fills the numbered placeholders of a localized string: "{0} of {1}" with {"3", "8"} reads
// "3 of 8". The string table's messages put their numbers and names this way, so a translation
// can move them about.

#include <string>
#include <vector>

class TextFormat {
public:
    TextFormat() = delete;
    // "{N}" (one or two digits) becomes args[N]; a placeholder past the end of args, a brace
    // around anything but digits and an unmatched brace stay as they are.
    static std::string Fill(const std::string& pattern, const std::vector<std::string>& args);
    // At most `maxCharacters` characters (code points) of `text`: a longer one keeps its first
    // whole characters and ends with "…" (counted among them). Where a box has room for so much
    // of a player's own name and no more.
    static std::string Shortened(const std::string& text, std::size_t maxCharacters);
};
