#include "foundation/TextFormat.h"

#include "platform/core/Utf8.h"

std::string TextFormat::Fill(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder is at most "{NN}": look no further, so a pattern of many '{' stays linear.
        const size_t close = pattern[i] == '{' ? pattern.substr(i, 4).find('}') : std::string::npos;
        if (close != std::string::npos && close > 1) {
            const std::string digits = pattern.substr(i + 1, close - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                const size_t index = std::stoul(digits);
                if (index < args.size()) {
                    out += args[index];
                    i += close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string TextFormat::Shortened(const std::string& text, std::size_t maxCharacters) {
    if (maxCharacters == 0)
        return "";
    if (Utf8::Length(text) <= maxCharacters)
        return text;
    std::string out;
    std::size_t at = 0;
    for (std::size_t kept = 0; kept + 1 < maxCharacters && at < text.size(); ++kept) {
        const std::size_t start = at;
        char32_t cp = 0;
        Utf8::Next(text, at, cp);
        out.append(text, start, at - start);
    }
    // A space before the ellipsis would read as a gap at the end of the line.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out + "\u2026";
}
