/*
 * Turns a short text into a shape that IconCanvas can fill, using a bold system font. The
 * constructor finds and parses the font, and Shape then rasterises the text once into a grid of
 * coverage values and returns a function that reads it back as distances. That function shares
 * ownership of the grid and does not touch the font, so it may outlive the Lettering object.
 */
#include "tools/iconsgen/Lettering.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace iconsgen {

// `info` keeps a pointer into the bytes of `ttf`, so they must be loaded before it is set up and
// neither change nor move afterwards.
struct Lettering::Impl {
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
};

namespace {
// Returns the first match, or an empty string. Errors go to `ec` instead of being thrown, so a
// missing folder just moves the search on to the next root.
std::string FindFont(const char* name) {
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == name)
                return it->path().string();
    }
    return "";
}
} // namespace

Lettering::Lettering(std::string& error) : m_impl(new Impl) {
    const std::string path = FindFont("DejaVuSans-Bold.ttf");
    if (path.empty()) {
        error = "DejaVuSans-Bold.ttf is not among the system fonts (install fonts-dejavu-core)";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    m_impl->ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable here, before the parser is given a pointer to no data.
    const int offset = m_impl->ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(m_impl->ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&m_impl->info, m_impl->ttf.data(), offset)) {
        error = "cannot read " + path;
        return;
    }
    m_ok = true;
}

Lettering::~Lettering() {
    delete m_impl;
}

IconCanvas::Shape Lettering::Shape(const std::string& text, P2 centre, float width, float height,
                                   int size) const {
    // A distance of 1 is far outside everywhere, so nothing is painted.
    if (!m_ok)
        return [](P2) { return 1.0f; };
    const stbtt_fontinfo& info = m_impl->info;
    const float pixel = 2.0f / static_cast<float>(size);
    // The string's advance and the capitals' height at 1 pixel per unit of the font.
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBox(&info, 'E', &x0, &y0, &x1, &y1);
    // The top of a flat capital, measured from the baseline. Only this height is fitted to the
    // box, so descenders may hang below it.
    const float capHeight = static_cast<float>(y1);
    float advance = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, text[i], &adv, &lsb);
        advance += static_cast<float>(adv);
        if (i + 1 < text.size())
            advance += static_cast<float>(stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]));
    }
    // Font units to canvas pixels: as large as fits the box.
    const float scale = std::min(width / pixel / advance, height / pixel / capHeight);
    auto coverage = std::make_shared<std::vector<float>>(static_cast<size_t>(size) * size, 0.0f);
    // The pen, in canvas pixels from the top-left corner: the string centred on `centre`.
    const float originX = (centre.x + 1) / pixel - advance * scale * 0.5f;
    // Rows count downwards, so the baseline lies half a capital below the centre: for centre y
    // 0.04 and 32-pixel capitals, 61.44 + 16 = 77.44.
    const float baseline = (1 - centre.y) / pixel + capHeight * scale * 0.5f;
    float pen = originX;
    for (size_t i = 0; i < text.size(); ++i) {
        const int cp = static_cast<unsigned char>(text[i]);
        int w = 0, h = 0, xoff = 0, yoff = 0;
        // The rasteriser gets the fraction of the pen's position and `left` the whole part, which
        // keeps the spacing even at small sizes.
        const float shiftX = pen - std::floor(pen);
        unsigned char* bitmap =
            stbtt_GetCodepointBitmapSubpixel(&info, scale, scale, shiftX, 0, cp, &w, &h, &xoff, &yoff);
        const int left = static_cast<int>(std::floor(pen)) + xoff;
        const int top = static_cast<int>(std::round(baseline)) + yoff;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int cx = left + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= size || cy >= size)
                    continue;
                float& c = (*coverage)[static_cast<size_t>(cy) * size + cx];
                // The larger value, not the sum, so glyph boxes that overlap neither erase each
                // other nor exceed full coverage.
                c = std::max(c, static_cast<float>(bitmap[y * w + x]) / 255.0f);
            }
        stbtt_FreeBitmap(bitmap, nullptr);
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, cp, &adv, &lsb);
        pen += static_cast<float>(adv) * scale;
        if (i + 1 < text.size())
            pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&info, cp, text[i + 1])) * scale;
    }
    // Fill covers 0.5 - d / pixel of a pixel: hand it the coverage back as a distance.
    return [coverage, size, pixel](P2 p) {
        const int x = static_cast<int>((p.x + 1) / pixel);
        const int y = static_cast<int>((1 - p.y) / pixel);
        if (x < 0 || y < 0 || x >= size || y >= size)
            return 1.0f;
        // Full coverage gives -0.5 pixel, none gives +0.5 and half gives 0. These are not true
        // distances, so an offset cannot thicken the letters, and the canvas has to be `size`
        // pixels wide.
        return (0.5f - (*coverage)[static_cast<size_t>(y) * size + x]) * pixel;
    };
}

} // namespace iconsgen
