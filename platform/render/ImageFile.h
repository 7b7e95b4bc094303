#pragma once
// PNG files of RGBA8 pixels, for screenshots and tests. Rows run bottom to top in memory, as
// GL reads them back; the file is written top row first, as image viewers expect.

#include <cstdint>
#include <string>
#include <vector>

struct ImageRGBA {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4, bottom row first

    // Out-of-range reads give transparent black.
    uint32_t At(int x, int y) const; // 0xRRGGBBAA
};

class ImageFile {
public:
    ImageFile() = delete;

    // No picture of this game comes near: larger ones are refused before their pixels are made.
    static constexpr int kMaxSide = 8192;
    static constexpr long long kMaxPixels = 32LL * 1024 * 1024;

    static bool WritePNG(const std::string& path, const ImageRGBA& image, std::string* error = nullptr);
    // Reads a PNG file (OutsideFile: a regular file, at most OutsideFile::kImageBytes) and decodes it.
    static bool ReadPNG(const std::string& path, ImageRGBA& image, std::string* error = nullptr);
    // Decodes PNG bytes with libpng, which checks every chunk: a truncated, bit-flipped or otherwise
    // damaged file is refused with the reason (never drawn half-decoded), as is one larger than
    // kMaxSide or kMaxPixels.
    static bool DecodePNG(const unsigned char* bytes, size_t size, ImageRGBA& image, std::string* error);
};
