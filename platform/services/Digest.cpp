/*
 * Wraps libsodium's one-call primitives so that callers deal in strings and fixed arrays rather
 * than raw buffers. Each method begins with Init, which readies the library on first use, so
 * callers need no setup step. The text encoders size their buffer for the NUL that libsodium
 * writes and leave it out of the result; decoding answers bad input with nullopt.
 */
#include "platform/services/Digest.h"

#include <sodium.h>

#include <cstdlib>

namespace {
void Init() {
    // Thread-safe and idempotent; it fails only when the system has no random source at all.
    static const bool ok = sodium_init() >= 0;
    // sodium_init returns 0 the first time and 1 when it has already run, so both count as ready.
    if (!ok)
        std::abort();
}
} // namespace

std::string Digest::Sha256Hex(std::string_view bytes) {
    Init();
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

Digest::Hash32 Digest::Hash(std::string_view bytes) {
    Init();
    Hash32 out{};
    // The output length is itself an input to BLAKE2b: another size gives an unrelated digest, not
    // a shorter one. The null key makes it a plain, unkeyed hash.
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    return out;
}

bool Digest::Same(const Hash32& a, const Hash32& b) {
    Init();
    return crypto_verify_32(a.data(), b.data()) == 0;
}

std::string Digest::RandomHex(size_t bytes) {
    Init();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // Two digits a byte plus the NUL: 16 bytes need 33 characters, and pop_back leaves 32.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    sodium_memzero(raw.data(), raw.size());
    return hex;
}

std::string Digest::RandomBase64Url(size_t bytes) {
    Init();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string text(sodium_base64_ENCODED_LEN(bytes, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                      raw.size(), variant);
    text.resize(text.size() - 1); // the terminating NUL
    sodium_memzero(raw.data(), raw.size());
    return text;
}

std::string Digest::Base64(std::string_view bytes) {
    Init();
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    text.resize(text.size() - 1);
    return text;
}

std::optional<std::string> Digest::FromBase64(std::string_view text, size_t maxBytes) {
    Init();
    // Four characters for every three bytes: anything longer cannot fit.
    if (text.size() % 4 != 0 || text.size() / 4 > maxBytes / 3 + 1)
        return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Because end is passed, the decoder can stop at a foreign character and still report success,
    // so end must be compared with the end of the text. The size test above rounds up, hence the
    // exact check on length: with maxBytes 4 it admits 8 characters, which can hold 6 bytes.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length > maxBytes)
        return std::nullopt;
    out.resize(length);
    return out;
}
