#pragma once
// An RGBA image on the CPU, uploaded by the renderer whenever Apply() marks it changed.
// Row 0 is the bottom row, as texture coordinates count; pixel (x, y) is at y * width + x.
// An image that is white wherever it is not clear (a font's distance field) may be kept as its
// alpha alone, a byte a pixel; it reads as white with that alpha, and a write of colour turns it
// back into a full RGBA image.

#include "platform/math/Color.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Texture2D final : public Texture {
public:
    Texture2D() = default;
    // Transparent black; sizes below one pixel are clamped to one.
    Texture2D(int width, int height);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    // Resizes to transparent black.
    void Reinitialize(int width, int height);

    // Out-of-range coordinates are clamped on reads and ignored on writes.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    Color32 GetPixel32(int x, int y) const;
    // Whole image, bottom row first; a wrong-sized array is refused (false) and logged.
    bool SetPixels(const std::vector<Color>& colors);
    bool SetPixels32(const std::vector<Color32>& colors);
    // Takes over width × height pixels (row 0 at the bottom) and becomes that size.
    bool SetPixels32(int width, int height, std::vector<Color32>&& colors);
    std::vector<Color> GetPixels() const;
    // Empty while the texture holds an alpha image (see alpha8()).
    const std::vector<Color32>& pixels32() const { return m_pixels; }
    // Takes over width × height alpha values (row 0 at the bottom) of an image white throughout.
    bool SetAlpha8(int width, int height, std::vector<uint8_t>&& alpha);
    // The alpha image, or empty when the texture holds RGBA pixels.
    const std::vector<uint8_t>& alpha8() const { return m_alpha; }
    // The alpha image as the RGBA pixels it stands for (white with that alpha); empty when the
    // texture holds RGBA pixels, which pixels32() gives.
    std::vector<Color32> AlphaAsPixels32() const;
    // Sends the pixels to the GPU on its next use.
    void Apply() { ++m_version; }
    uint64_t version() const { return m_version; }

    // Decodes PNG bytes (libpng, which checks them whole). On failure the texture is unchanged and
    // error says why.
    bool LoadImage(const std::vector<unsigned char>& bytes, std::string* error = nullptr);
    static std::shared_ptr<Texture2D> LoadFile(const std::string& path, std::string* error = nullptr);
    std::vector<unsigned char> EncodeToPNG() const;

    // One opaque white pixel: what an untextured material samples.
    static const std::shared_ptr<Texture2D>& whiteTexture();

private:
    void ExpandAlpha(); // an alpha image becomes RGBA pixels

    int m_width = 1;
    int m_height = 1;
    std::vector<Color32> m_pixels = std::vector<Color32>(1, Color32(0, 0, 0, 0));
    std::vector<uint8_t> m_alpha; // the image instead of m_pixels when not empty
    uint64_t m_version = 1;
};
