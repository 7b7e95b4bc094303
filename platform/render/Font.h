#pragma once
// A TrueType font baked once into a signed-distance-field atlas, so one set of glyphs draws
// crisp at any size. The atlas's alpha holds the distance: 0.5 on the outline, rising inside.
// Baked: Latin-1 plus the few symbols the screens use (▶ ◀ ⌂ ·); any other character draws as the
// font's missing-glyph box. The default font is DejaVu Sans, found among the system fonts.
// Font files are read with FreeType (FontFace): a damaged one is refused with a reason, and the
// default font then falls back to the next copy found (the packaged one). A baked atlas can be
// kept on disk (FontAtlasCache) and is read back at the next start instead of baked again.

#include "platform/core/Asset.h"
#include "platform/math/Rect.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Texture2D;

// The distance fields' maker: bumped whenever its fields come out differently, so atlases cached
// by an older one are refused.
constexpr uint32_t kFontFieldVersion = 1;

// How a font is baked, and where its atlas is kept between runs.
struct FontBakeOptions {
    float size = 48;                      // pixels from the lowest descender to the highest ascender
    std::string cacheFile;                // "" bakes every time
    uint32_t version = kFontFieldVersion; // a cached atlas of another maker is refused
    std::string label;                    // names the font in log lines
};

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

    // DejaVu Sans from the system fonts (the player's own font folder first, then the packaged
    // copy), baked on first use, its atlas kept in the data folder's Cache/Fonts; null (said once
    // in the log) when no copy can be read, and then texts draw nothing.
    static std::shared_ptr<Font> Default();
    // Starts baking the default font on a worker thread, so start-up work goes on meanwhile;
    // Default() then waits for it. Calling it again, or after Default(), does nothing.
    static void PreloadDefault();
    // The first of the usual font folders holding that file name, or "".
    static std::string FindSystemFont(std::string_view fileName);
    // Every copy of it, in the order they are tried: the player's own folder, then the system's.
    static std::vector<std::string> FindSystemFonts(std::string_view fileName);
    static std::shared_ptr<Font> LoadFile(const std::string& path, std::string* error = nullptr,
                                          FontBakeOptions options = {});
    // The first of the files that reads as a usable font; each one refused before it says so in
    // one log line, naming the next one tried.
    static std::shared_ptr<Font> LoadFirstReadable(const std::vector<std::string>& paths,
                                                   const FontBakeOptions& options = {});
    // Registers the ".ttf" loader with Resources (idempotent).
    static void RegisterLoader();
    // Threads that make the glyphs' distance fields; 0 (the default) is one a core, at most 8.
    // The atlas comes out the same whatever the count.
    static void SetBakeThreads(unsigned count);

    // Reads the font and bakes the atlas (or takes it from the cache); on failure the font stays
    // empty and *error says why. A font is refused when it lacks, or cannot give the outline of,
    // any printable ASCII character; other unreadable glyphs draw as the missing glyph (one line).
    bool Load(std::span<const unsigned char> ttf, std::string* error = nullptr,
              const FontBakeOptions& options = {});
    bool loaded() const { return m_loaded; }
    // Whether the atlas came from the cache file rather than a bake.
    bool atlasFromCache() const { return m_atlasFromCache; }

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
    bool m_loaded = false;
    bool m_atlasFromCache = false;
    std::shared_ptr<Texture2D> m_atlas;
    // Kerning between baked glyphs, in pixels at bakeSize(): (left << 32 | right) sorted.
    std::vector<std::pair<uint64_t, float>> m_kerning;
    std::vector<FontGlyph> m_latin;                      // code points 0..255
    std::vector<std::pair<uint32_t, FontGlyph>> m_extra; // the few symbols beyond Latin-1
    FontGlyph m_missing;
    float m_bakeSize = 48; // the size it was baked at
    float m_padding = 6;
    float m_ascent = 0, m_descent = 0, m_lineGap = 0;
};
