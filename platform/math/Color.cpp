/*
 * Reads hex colour text two digits at a time into bytes, then goes through Color32 so each channel
 * becomes byte / 255.
 */
#include "platform/math/Color.h"

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

} // namespace

bool Color::FromHex(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#')
        return false;
    const std::string_view digits = text.substr(1);
    if (digits.size() != 6 && digits.size() != 8)
        return false;
    // Alpha starts opaque because six digits fill only the first three bytes.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = HexDigit(digits[i]);
        const int lo = HexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // For example "f8" gives 15 * 16 + 8 = 248.
        bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    out = Color(Color32(bytes[0], bytes[1], bytes[2], bytes[3]));
    return true;
}
