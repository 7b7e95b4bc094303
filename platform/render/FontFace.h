#pragma once
// A TrueType or OpenType font read with FreeType, which checks the file's tables before anything
// is taken from them: a font is outside bytes (a player's own font folder is read first), and a
// damaged one must be refused, never crash the game. Metrics are in font units; outlines come
// out as line segments in pixels, ready for a distance field.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// One straight piece of a glyph's outline, in pixels, y down (bitmap rows).
struct OutlineSegment {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A glyph's control box in font units, y up; empty for a blank such as the space.
struct GlyphBox {
    long xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool empty() const { return xMax <= xMin || yMax <= yMin; }
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The bytes must outlive the face. Null, with the reason in *error, for anything FreeType does
    // not read as a scalable font.
    static std::unique_ptr<FontFace> Open(std::span<const unsigned char> bytes, std::string* error);

    int unitsPerEm() const;
    // The horizontal header's metrics, as font tools report them: ascender above the baseline,
    // descender below it (negative), the gap between lines.
    int ascender() const;
    int descender() const;
    int lineGap() const;
    bool hasKerning() const;

    // 0 when the font has no glyph for the code point.
    uint32_t GlyphIndex(uint32_t codepoint) const;
    // False when the glyph cannot be read (a damaged table).
    bool Metrics(uint32_t glyph, int& advance, GlyphBox& box) const;
    // The kerning table's adjustment between two glyphs, font units.
    int Kerning(uint32_t left, uint32_t right) const;
    // The outline scaled to pixels and moved by (dx, dy) after the flip to y down; curves are cut
    // into segments within a fiftieth of a pixel. False when the glyph cannot be read or has more
    // than maxSegments pieces.
    bool Outline(uint32_t glyph, float scale, float dx, float dy, size_t maxSegments,
                 std::vector<OutlineSegment>& out) const;

private:
    FontFace();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
