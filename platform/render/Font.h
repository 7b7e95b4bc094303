#pragma once
// A TrueType font baked once into a signed-distance-field atlas, so one set of glyphs draws
// crisp at any size. The atlas's alpha holds the distance: 0.5 on the outline, rising inside.
// Baked: Latin-1 plus the few symbols the screens use (▶ ◀ ⌂ ·); any other character draws as the
// font's missing-glyph box. The default font is DejaVu Sans, found among the system fonts.

#include "platform/core/Asset.h"
#include "platform/math/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Texture2D;

struct FontGlyph {
    // Quad around the pen position on the baseline, in pixels at bakeSize(), y up; includes the
    // distance-field padding.
    Rect plane;
    Rect uv; // in the atlas, v up
    float advance = 0;
    int glyphIndex = 0;
    bool visible = false; // false for blanks: nothing to draw
};

class Font final : public Asset {
public:
    Font();
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // DejaVu Sans from the system fonts, baked on first use; null (said once in the log) when it
    // cannot be found, and then texts draw nothing.
    static std::shared_ptr<Font> Default();
    // Starts baking the default font on a worker thread, so start-up work goes on meanwhile;
    // Default() then waits for it. Calling it again, or after Default(), does nothing.
    static void PreloadDefault();
    // The first of the usual font folders holding that file name, or "".
    static std::string FindSystemFont(std::string_view fileName);
    static std::shared_ptr<Font> LoadFile(const std::string& path, std::string* error = nullptr);
    // Registers the ".ttf" loader with Resources (idempotent).
    static void RegisterLoader();
    // Threads that make the glyphs' distance fields; 0 (the default) is one a core, at most 8.
    // The atlas comes out the same whatever the count.
    static void SetBakeThreads(unsigned count);

    // Parses the TrueType bytes and bakes the atlas; on failure the font stays empty.
    bool Load(std::vector<unsigned char> ttf, std::string* error = nullptr);
    bool loaded() const { return m_impl != nullptr; }

    // The glyph for a code point; the missing-glyph box for characters that were not baked.
    const FontGlyph& Glyph(uint32_t codepoint) const;
    bool HasGlyph(uint32_t codepoint) const;
    // Extra advance between two glyphs, in pixels at bakeSize().
    float Kerning(const FontGlyph& left, const FontGlyph& right) const;

    // Metrics in pixels at bakeSize(): ascent above the baseline, descent below (negative).
    float bakeSize() const { return m_bakeSize; }
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }
    float lineGap() const { return m_lineGap; }
    float lineHeight() const { return m_ascent - m_descent + m_lineGap; }
    // The distance, in atlas pixels, from the outline to where the field reaches 0 or 1.
    float padding() const { return m_padding; }
    const std::shared_ptr<Texture2D>& atlas() const { return m_atlas; }

    static constexpr int kAtlasSize = 1024;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::shared_ptr<Texture2D> m_atlas;
    std::vector<FontGlyph> m_latin;                      // code points 0..255
    std::vector<std::pair<uint32_t, FontGlyph>> m_extra; // the few symbols beyond Latin-1
    FontGlyph m_missing;
    float m_bakeSize = 48;
    float m_padding = 6;
    float m_ascent = 0, m_descent = 0, m_lineGap = 0;
};
