#pragma once
// A font's baked distance-field atlas kept on disk, so a later start reads 1 MiB instead of
// making every glyph's field again. A file is taken only when its key (the font's bytes, the bake
// size, the padding, the atlas size and the field maker's version) and the checksum of its pixels
// match; anything else (another font under the same name, a damaged or short file, a folder or a
// FIFO under its name) is refused and the atlas is baked and stored again. A cache needs no
// fsync: a torn or lost file only costs a bake.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class FontAtlasCache {
public:
    FontAtlasCache() = delete;

    // A 64-bit hash of bytes (not a cryptographic one: it tells versions of a file apart).
    static uint64_t Hash(std::span<const unsigned char> bytes, uint64_t seed = 0);

    // True, with `pixels` holding side × side bytes, when `path` holds an atlas for `key`.
    static bool Load(const std::string& path, uint64_t key, int side, std::vector<uint8_t>& pixels);
    // Writes aside and renames, so a reader never sees half a file; false (said nowhere: the
    // next start bakes again) when the folder cannot be written.
    static bool Store(const std::string& path, uint64_t key, int side, std::span<const uint8_t> pixels);
};
