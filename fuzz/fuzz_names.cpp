// Names come from the player's disk, the environment and later the network: whatever the bytes,
// the cleaner leaves a clean name of at most 20 characters that it would leave as it is, and the
// log's form of the same bytes holds no control character.
#include "platform/core/Debug.h"
#include "platform/core/PlayerName.h"
#include "platform/core/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
void Require(bool ok) {
    if (!ok)
        std::abort();
}

// What no name may hold, listed here on its own so the property does not lean on the cleaner.
bool Forbidden(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029 ||
           cp == 0xFEFF || (cp & 0xFFFE) == 0xFFFE || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    const std::string name = PlayerName::Clean(in);
    Require(Utf8::Length(name) <= PlayerName::kMaxCharacters);
    for (std::size_t at = 0; at < name.size();) {
        char32_t cp = 0;
        Require(Utf8::Next(name, at, cp)); // valid UTF-8 throughout
        Require(!Forbidden(cp));
    }
    Require(name.empty() || (name.front() != ' ' && name.back() != ' '));
    Require(PlayerName::Clean(name) == name);

    const std::string shown = Debug::Printable(in);
    for (std::size_t at = 0; at < shown.size();) {
        char32_t cp = 0;
        Require(Utf8::Next(shown, at, cp));
        Require(cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F));
    }
    // Strict decoding, checked against the bytes themselves: overlong forms and surrogates are
    // never taken for characters.
    for (std::size_t at = 0; at < in.size();) {
        const std::size_t start = at;
        char32_t cp = 0;
        if (!Utf8::Next(in, at, cp))
            continue;
        const std::size_t len = at - start;
        Require(len == (cp < 0x80 ? 1u : cp < 0x800 ? 2u : cp < 0x10000 ? 3u : 4u));
        Require(!(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF);
    }
    return 0;
}
