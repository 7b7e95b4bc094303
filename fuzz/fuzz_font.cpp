// Font files are outside bytes (the player's own font folder is read first): whatever the bytes,
// reading them, baking the atlas and laying text out with the result must not crash, and a font
// that loads draws every printable ASCII character. The same bytes read as a cached atlas must
// be refused or taken whole. Seeded with tiny fonts of our own (make_seeds.py beside them).
#include "platform/core/Debug.h"
#include "platform/render/Font.h"
#include "platform/render/FontAtlasCache.h"
#include "platform/render/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string cacheFile = [] {
        Debug::SetEchoToStderr(false);
        Font::SetBakeThreads(1);
        return (std::filesystem::temp_directory_path() /
                ("ghostridge-fuzz-font-" + std::to_string(::getpid()) + ".atlas"))
            .string();
    }();
    const std::span<const unsigned char> bytes(data, size);
    Font font;
    if (font.Load(bytes)) {
        for (uint32_t cp = 0x21; cp < 0x7F; ++cp)
            if (!font.Glyph(cp).visible)
                __builtin_trap();
        TextLayout::PreferredWidth(font, "AVAWAY To, 1-1 ★ ñ", 20);
    }
    Debug::ClearLines();

    // As a cache file: small inputs only (an atlas is 1 MiB), the side chosen so a header fits.
    if (FILE* f = std::fopen(cacheFile.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        std::vector<uint8_t> pixels;
        if (FontAtlasCache::Load(cacheFile, 0, 4, pixels) && pixels.size() != 16)
            __builtin_trap();
        std::remove(cacheFile.c_str());
    }
    return 0;
}
