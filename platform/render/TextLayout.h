#pragma once
// Lays a UTF-8 string out with a Font: advances and kerning, line breaks at '\n', word wrap
// inside a width, the nine alignments in a rect, vertical truncation and best-fit shrinking.
// Sizes are pixels. Reuses its storage, so laying the same labels out every frame allocates
// nothing once warm.
//
// Rich text: <color=#RRGGBB[AA]> or <color=NAME>…</color> colours the glyphs (names: black, blue,
// cyan, green, grey/gray, magenta, orange, red, white, yellow); <b>, <i> and <size=N> and their
// closing tags are recognised and dropped (the run's style applies to the whole text).
// <quad name=X size=N width=W /> reserves a square gap N units wide on the line (N × unitScale
// pixels), centred on the line's middle, for an inline picture that the caller places.
//
// Character vertices (on request): four per code point of the source string, markup included,
// in string order: top-left, top-right, bottom-right, bottom-left of the glyph, of a quad's gap
// at its tag's first character, or a point at the pen for everything that draws nothing. When
// lines are dropped the list ends after the last laid-out character.

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

class Font;

struct TextSettings {
    float fontSize = 14; // pixels
    int alignment = 0;   // 0..8: upper-left, upper-centre, upper-right, middle-left ... lower-right
    float lineSpacing = 1;
    bool wrap = true;              // break lines at the rect's width
    bool overflowVertical = false; // else lines past the rect's bottom are dropped (never the first)
    bool bestFit = false;          // shrink (never grow) between these sizes until it fits
    float bestFitMinSize = 10;
    float bestFitMaxSize = 40;
    bool richText = true;
    // Pixels per unit of a quad tag's size (the caller's units to the layout's pixels).
    float unitScale = 1;
    // Fill charVertices().
    bool charVertices = false;
};

struct TextQuad {
    Rect position; // pixels from the rect's bottom-left corner
    Rect uv;
    float baseline = 0; // of the glyph's line, for slanting italics
    Color color = Color::white;
};

class TextLayout {
public:
    // Lays the text out in a rect of that size (pixels). The quads are relative to its
    // bottom-left corner and may spill out of it when the text overflows.
    void Layout(const Font& font, std::string_view text, const TextSettings& settings, float width,
                float height);

    std::span<const TextQuad> quads() const { return m_quads; }
    std::span<const Vector2> charVertices() const { return m_vertices; }
    float fontSize() const { return m_fontSize; } // what best fit chose
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    // The laid-out block: widest line and height of the lines kept.
    Vector2 size() const { return m_size; }
    // Lines left out because the rect was too short for them (never the first).
    int droppedLines() const { return static_cast<int>(m_linesBeforeTruncation) - lineCount(); }
    // A word too long for the width was broken inside it.
    bool brokeInsideWord() const { return m_brokeInsideWord; }

    // Preferred size: the widest line without wrapping, and the height of the lines when
    // wrapped at wrapWidth.
    static float PreferredWidth(const Font& font, std::string_view text, float fontSize);
    static float PreferredHeight(const Font& font, std::string_view text, float fontSize,
                                 float lineSpacing = 1,
                                 float wrapWidth = std::numeric_limits<float>::infinity());

private:
    struct Char {
        uint32_t codepoint;
        Color color;
        uint32_t source = 0; // code point index in the source string
        float quadSize = 0;  // > 0: a quad tag's gap, in the caller's units
    };
    struct Line {
        size_t begin, end; // chars
        float width;
    };
    void Decode(std::string_view text, bool richText);
    float CharAdvance(const Font& font, const Char& c, float scale) const;
    void FillVertices(uint32_t upTo, float x, float y);
    void BreakLines(const Font& font, float scale, float maxWidth);
    float BlockHeight(const Font& font, float scale, float lineSpacing, size_t lines) const;
    bool Fits(const Font& font, float size, const TextSettings& s, float width, float height);

    std::vector<Char> m_chars;
    std::vector<Line> m_lines;
    std::vector<TextQuad> m_quads;
    std::vector<Color> m_colorStack;
    std::vector<Vector2> m_vertices;
    uint32_t m_sourceCount = 0;
    size_t m_linesBeforeTruncation = 0;
    bool m_brokeInsideWord = false;
    float m_unitScale = 1;
    float m_fontSize = 0;
    Vector2 m_size;
};
