#pragma once
// UTF-8 as outside text arrives: strictly decoded (no overlong forms, no surrogates, nothing past
// U+10FFFF), counted in characters (code points), and shown safely where a byte could steer a
// terminal or forge a line.

#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

// Reads the character at `at` and moves past it. A byte that does not start a valid sequence is
// stepped over alone and reported as false (`cp` is then meaningless).
bool Next(std::string_view text, std::size_t& at, char32_t& cp);

// Characters in `text`; each byte of a broken sequence counts as one.
std::size_t Length(std::string_view text);

// Appends one character (a surrogate or a value past U+10FFFF appends nothing).
void Append(std::string& out, char32_t cp);

// Takes the last whole character away (a stray byte of a broken sequence goes alone).
void PopBack(std::string& text);

// The text with every C0 and C1 control character, DEL and every byte that is not part of a valid
// sequence written as \xNN, byte by byte; the rest is kept as it is. With `escapeBackslash` a
// backslash becomes \\, so the escaped form reads back unambiguously.
std::string Escaped(std::string_view text, bool escapeBackslash);

} // namespace Utf8
