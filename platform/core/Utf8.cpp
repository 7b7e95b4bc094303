/*
 * Decodes and encodes UTF-8 one character at a time and copes with malformed bytes. Next does the
 * decoding: it moves a byte offset past one whole character, or past a single byte when no valid
 * sequence starts there. Length, PopBack and Escaped are built on it, so they agree on what counts
 * as a character.
 */
#include "platform/core/Utf8.h"

namespace {
bool Continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Takes a decoded code point, not a raw byte: 0x80 to 0x9F also occur as continuation bytes inside
// ordinary characters.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}
} // namespace

// The caller must ensure at < text.size(). On failure cp keeps its old value and at still advances
// by one, so loops over it end.
bool Utf8::Next(std::string_view text, std::size_t& at, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        cp = lead;
        ++at;
        return true;
    }
    std::size_t len = 0;
    char32_t value = 0;
    char32_t min = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards would exceed 0x10FFFF; these and
    // stray continuation bytes leave len at 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        value = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        value = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        value = lead & 0x07;
        min = 0x10000;
    }
    if (len == 0 || at + len > text.size()) {
        ++at;
        return false;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[at + k]);
        if (!Continuation(b)) {
            ++at;
            return false;
        }
        // For E2 82 AC, value goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last plane are not characters.
    if (value < min || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        ++at;
        return false;
    }
    cp = value;
    at += len;
    return true;
}

std::size_t Utf8::Length(std::string_view text) {
    std::size_t n = 0;
    char32_t cp = 0;
    // A malformed byte counts as one character, since the result of Next is ignored.
    for (std::size_t at = 0; at < text.size(); ++n)
        Next(text, at, cp);
    return n;
}

// Surrogates and values above 0x10FFFF append nothing.
void Utf8::Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            return;
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void Utf8::PopBack(std::string& text) {
    if (text.empty())
        return;
    // Back over at most three continuation bytes to a lead byte; keep it only if the sequence
    // from there is exactly one whole character.
    std::size_t start = text.size() - 1;
    for (int k = 0; k < 3 && start > 0 && Continuation(static_cast<unsigned char>(text[start])); ++k)
        --start;
    std::size_t at = start;
    char32_t cp = 0;
    // With 'a' followed by a stray 0x80, Next stops after 'a', short of the end, so only the stray
    // byte is removed.
    if (Next(text, at, cp) && at == text.size())
        text.erase(start);
    else
        text.pop_back();
}

std::string Utf8::Escaped(std::string_view text, bool escapeBackslash) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](std::string_view bytes) {
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        char32_t cp = 0;
        const bool ok = Next(text, at, cp);
        const std::string_view bytes = text.substr(start, at - start);
        // A control character is escaped byte by byte: U+0085 becomes \xc2\x85.
        if (!ok || IsControl(cp))
            escape(bytes);
        else if (cp == '\\' && escapeBackslash)
            out += "\\\\";
        else
            out += bytes;
    }
    return out;
}
