#include "platform/core/PlayerName.h"

#include "platform/core/Utf8.h"

namespace {
bool IsOtherSpace(char32_t cp) {
    return cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}
} // namespace

bool PlayerName::Allows(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
        return false; // C0, DEL, C1
    if (cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069))
        return false; // bidirectional marks, embeddings, overrides, isolates
    if (cp == 0x2028 || cp == 0x2029)
        return false; // line and paragraph separators break a label's line
    if (cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F))
        return false; // byte-order mark, interlinear annotation, tags: invisible
    if ((cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF))
        return false; // noncharacters
    return cp <= 0x10FFFF;
}

std::string PlayerName::Clean(std::string_view name) {
    std::string out;
    std::size_t chars = 0;
    std::size_t pendingSpaces = 0; // spaces are only written once something follows them
    for (std::size_t at = 0; at < name.size() && chars < kMaxCharacters;) {
        char32_t cp = 0;
        if (!Utf8::Next(name, at, cp))
            continue;
        if (cp == ' ' || IsOtherSpace(cp)) {
            if (chars > 0)
                ++pendingSpaces;
            continue;
        }
        if (!Allows(cp))
            continue;
        if (chars + pendingSpaces + 1 > kMaxCharacters)
            break;
        out.append(pendingSpaces, ' ');
        chars += pendingSpaces;
        pendingSpaces = 0;
        Utf8::Append(out, cp);
        ++chars;
    }
    return out;
}
