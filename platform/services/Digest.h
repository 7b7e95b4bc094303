#pragma once
// Hashes, random tokens and Base64 from libsodium (reviewed primitives rather than our own),
// for the records server and the game's records client.

#include <array>
#include <optional>
#include <string>
#include <string_view>

class Digest {
public:
    Digest() = delete;
    using Hash32 = std::array<unsigned char, 32>;

    // SHA-256 of the bytes, as 64 lowercase hex digits.
    static std::string Sha256Hex(std::string_view bytes);
    // BLAKE2b-256 of the bytes.
    static Hash32 Hash(std::string_view bytes);
    // Compares in time that does not depend on where the two differ.
    static bool Same(const Hash32& a, const Hash32& b);

    // `bytes` random bytes from the system's generator, as lowercase hex / as URL-safe Base64
    // without padding.
    static std::string RandomHex(size_t bytes);
    static std::string RandomBase64Url(size_t bytes);

    // Standard Base64 with padding.
    static std::string Base64(std::string_view bytes);
    // Standard Base64 with padding and no spaces; nullopt when it is not, or when it would
    // decode to more than maxBytes.
    static std::optional<std::string> FromBase64(std::string_view text, size_t maxBytes);
};
