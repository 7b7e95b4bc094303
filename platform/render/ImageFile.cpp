/*
 * Converts between bottom-up rows in memory and top-down rows in the file, in both directions, so
 * a picture written and read back keeps its orientation. Failures return false and fill the
 * optional error text.
 */
#include "platform/render/ImageFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

uint32_t ImageRGBA::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // Four bytes a pixel: with width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool ImageFile::WritePNG(const std::string& path, const ImageRGBA& image, std::string* error) {
    // The buffer must match the dimensions exactly, since the writer is handed only a pointer and
    // would read past a short one.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        if (error)
            *error = "no image to write";
        return false;
    }
    // A failure to create the folder isn't reported here; it shows up when the write below fails.
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    // A negative stride writes the bottom-up rows top row first.
    const int stride = image.width * 4;
    // For a 4 x 3 image the stride is 16, so writing starts at byte 32 and steps back to 16, then
    // 0.
    const uint8_t* last = image.pixels.data() + static_cast<size_t>(stride) * (image.height - 1);
    // Cleared so that an old error code isn't reported as the reason for this failure.
    errno = 0;
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, last, -stride)) {
        if (error)
            *error =
                "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

bool ImageFile::ReadPNG(const std::string& path, ImageRGBA& image, std::string* error) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count
    // and isn't used. The image is left untouched if loading fails.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error)
            *error = "cannot read " + path + ": " + stbi_failure_reason();
        return false;
    }
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h * 4);
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(h - 1 - y) * stride], data + y * stride, stride);
    stbi_image_free(data);
    return true;
}
