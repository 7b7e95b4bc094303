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
    static bool WritePNG(const std::string& path, const ImageRGBA& image, std::string* error = nullptr);
    static bool ReadPNG(const std::string& path, ImageRGBA& image, std::string* error = nullptr);
};
