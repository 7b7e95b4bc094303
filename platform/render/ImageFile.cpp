/*
 * Moves RGBA8 pictures between memory and PNG: stb_image_write encodes and libpng decodes. ReadPNG
 * only fetches the bytes and leaves the format and size checks to DecodePNG. Both directions pass
 * a negative row stride to turn between bottom-up memory and top-down files. A failure returns
 * false, with the reason if the caller gave a string for it, and a failed read leaves the caller's
 * image untouched.
 */
#include "platform/render/ImageFile.h"

#include "platform/core/OutsideFile.h"

#include <png.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

uint32_t ImageRGBA::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // y is widened before multiplying, so the offset is not computed in int. At width 4, pixel (1,
    // 2) starts at byte (2 × 4 + 1) × 4 = 36.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool ImageFile::WritePNG(const std::string& path, const ImageRGBA& image, std::string* error) {
    // The encoder trusts width and height alone, so a shorter pixel vector would be read past its
    // end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        if (error)
            *error = "no image to write";
        return false;
    }
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // A failure to make the folder is not reported here; it shows up when the write below fails.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    // A negative stride writes the bottom-up rows top row first.
    const int stride = image.width * 4;
    // Start of the last row in memory, the picture's top one: for 4 x 3 pixels the stride is 16
    // and the rows are read from bytes 32, 16 and 0.
    const uint8_t* last = image.pixels.data() + static_cast<size_t>(stride) * (image.height - 1);
    // Cleared so that a code left by an earlier call is not reported as this write's reason.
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
    std::string bytes;
    std::string why;
    if (OutsideFile::Read(path, OutsideFile::kImageBytes, &bytes, &why) != OutsideFile::Status::Ok) {
        if (error)
            *error = "cannot read " + path + ": " + why;
        return false;
    }
    if (!DecodePNG(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image, &why)) {
        if (error)
            *error = "cannot read " + path + ": " + why;
        return false;
    }
    return true;
}

bool ImageFile::DecodePNG(const unsigned char* bytes, size_t size, ImageRGBA& out, std::string* error) {
    const auto fail = [error](png_image& png, const std::string& why) {
        if (error)
            *error = why;
        png_image_free(&png);
        return false;
    };
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, size))
        return fail(png, std::string("not a readable PNG (") + png.message + ")");
    // Judged from the header, before the pixel buffer is allocated. Both limits matter: 8192 x
    // 8192 passes the side test but exceeds kMaxPixels, while 8192 x 4096 just fits.
    if (png.width == 0 || png.height == 0 || png.width > static_cast<png_uint_32>(kMaxSide) ||
        png.height > static_cast<png_uint_32>(kMaxSide) ||
        static_cast<long long>(png.width) * png.height > kMaxPixels)
        return fail(png, "a PNG of " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                             " pixels (at most " + std::to_string(kMaxSide) + " a side)");
    // Set before the two macros below, which derive their sizes from it: at four bytes a pixel, a
    // width of 100 gives a stride of 400.
    png.format = PNG_FORMAT_RGBA;
    const auto stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png));
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    // A negative stride stores the rows bottom first, as we keep them.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), -stride, nullptr))
        return fail(png, std::string("a damaged PNG (") + png.message + ")");
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels = std::move(pixels);
    png_image_free(&png);
    return true;
}
