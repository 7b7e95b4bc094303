/*
 * Rasterises distance functions into a square picture. Fill samples the shape at each pixel
 * centre, turns the distance into coverage and blends the paint over what earlier calls left, so
 * the order of Fill calls is the stacking order; WritePng undoes the premultiplication on the way
 * out.
 */
#include "tools/iconsgen/IconCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stb_image_write.h>

namespace iconsgen {

Rgba Hex(const char* hex) {
    const auto byte = [&](int i) {
        const char s[3] = {hex[1 + 2 * i], hex[2 + 2 * i], 0};
        return static_cast<float>(std::strtol(s, nullptr, 16)) / 255.0f;
    };
    Rgba c{byte(0), byte(1), byte(2), 1};
    // hex[7] is the terminator for the short form, so alpha stays 1; the string needs at least
    // seven characters.
    if (hex[7] != 0)
        c.a = byte(3);
    return c;
}

IconCanvas::IconCanvas(int size)
    : m_size(size), m_pixels(static_cast<size_t>(size) * size, Rgba{0, 0, 0, 0}) {}

void IconCanvas::Fill(const Shape& shape, Rgba color, float softness) {
    Fill(
        shape, [color](P2) { return color; }, softness);
}

void IconCanvas::Fill(const Shape& shape, const Paint& paint, float softness) {
    const float pixel = 2.0f / static_cast<float>(m_size);
    const float edge = pixel + softness;
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            // Pixel centres; the top row is y = +1.
            const P2 p{-1 + (static_cast<float>(x) + 0.5f) * pixel,
                       1 - (static_cast<float>(y) + 0.5f) * pixel};
            const float d = shape(p);
            // Half covered on the outline, full at edge / 2 inside, nothing at edge / 2 outside.
            // At size 256 without softness, edge is 0.0078.
            const float cover = std::clamp(0.5f - d / edge, 0.0f, 1.0f);
            if (cover <= 0)
                continue;
            const Rgba c = paint(p);
            const float a = c.a * cover;
            Rgba& dst = m_pixels[static_cast<size_t>(y) * m_size + x];
            // The stored colour is already multiplied by its alpha, so only the new one is
            // multiplied here.
            dst.r = c.r * a + dst.r * (1 - a);
            dst.g = c.g * a + dst.g * (1 - a);
            dst.b = c.b * a + dst.b * (1 - a);
            dst.a = a + dst.a * (1 - a);
        }
    }
}

bool IconCanvas::WritePng(const std::string& path) const {
    std::vector<uint8_t> bytes(m_pixels.size() * 4);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        const Rgba& p = m_pixels[i];
        const float a = p.a;
        const auto q = [](float v) {
            // Rounds rather than truncates: 0.5 gives 127.5, stored as 128.
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        };
        // Straight alpha; transparent pixels keep white so filtering at the edges stays clean.
        bytes[i * 4 + 0] = a > 0 ? q(p.r / a) : 255;
        bytes[i * 4 + 1] = a > 0 ? q(p.g / a) : 255;
        bytes[i * 4 + 2] = a > 0 ? q(p.b / a) : 255;
        bytes[i * 4 + 3] = q(a);
    }
    return stbi_write_png(path.c_str(), m_size, m_size, 4, bytes.data(), m_size * 4) != 0;
}

} // namespace iconsgen
