/*
 * Lays out UTF-8 text in a box and yields glyph quads, optional per-character vertices and the
 * block's size. Layout has Decode turn text and tags into m_chars, settles the font size, lets
 * BreakLines fill m_lines with ranges into m_chars, cuts lines that are too low for the box and
 * then places each character. These members are working state shared by the steps, so the order
 * matters. Positions have y growing upwards from the box's bottom at 0. The preferred-size
 * functions run the same Layout and read only its size.
 */
#include "platform/render/TextLayout.h"

#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t kReplacement = 0xFFFD;

// One code point from UTF-8; malformed bytes become U+FFFD one byte at a time.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    // The lead byte gives the number of continuation bytes. 0x80 to 0xBF cannot lead, hence -1,
    // and anything above 0xF4 would encode beyond U+10FFFF.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || b > 0xF4)
        return kReplacement;
    // The mask keeps the lead byte's payload, 5, 4 or 3 bits for 1, 2 or 3 further bytes. For C3
    // A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so E2 82 41 gives one U+FFFD and then
        // the letter A.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// U+3000 is the ideographic space. The no-break space U+00A0 is not listed, so it offers no place
// to wrap.
bool IsBlank(uint32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

constexpr uint32_t kObjectReplacement = 0xFFFC; // a quad tag's place in the text

// Uses the same decoder as the text itself, so source positions after a tag stay in step even if
// the tag holds malformed bytes.
uint32_t CountCodepoints(std::string_view s) {
    uint32_t n = 0;
    for (size_t i = 0; i < s.size();) {
        NextCodepoint(s, i);
        ++n;
    }
    return n;
}

bool NamedColor(std::string_view name, Color& out) {
    struct Named {
        const char* name;
        Color color;
    };
    static const Named kNames[] = {
        {"black", Color(0, 0, 0, 1)},
        {"blue", Color(0, 0, 1, 1)},
        {"cyan", Color(0, 1, 1, 1)},
        {"green", Color(0, 0.5f, 0, 1)},
        {"grey", Color(0.5f, 0.5f, 0.5f, 1)},
        {"gray", Color(0.5f, 0.5f, 0.5f, 1)},
        {"magenta", Color(1, 0, 1, 1)},
        {"orange", Color(1, 0.647f, 0, 1)},
        {"red", Color(1, 0, 0, 1)},
        {"white", Color(1, 1, 1, 1)},
        {"yellow", Color(1, 0.92f, 0.016f, 1)},
    };
    for (const Named& n : kNames)
        if (name == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

// The size of "quad name=... size=N ... /", or 0 when the tag is not one.
float QuadSize(std::string_view tag) {
    if (!tag.starts_with("quad ") || !tag.ends_with("/"))
        return 0;
    const size_t at = tag.find(" size=");
    if (at == std::string_view::npos)
        return 0;
    // Reads digits by hand up to the first other character: "24.5 /" goes 2, 24, then adds 5 *
    // 0.1. A size of 0 is returned as 0 as well, which makes the caller treat the tag as plain
    // text.
    float v = 0, frac = 0.1f;
    bool any = false, point = false;
    for (size_t i = at + 6; i < tag.size(); ++i) {
        const char c = tag[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (point) {
                v += static_cast<float>(c - '0') * frac;
                frac *= 0.1f;
            } else {
                v = v * 10 + static_cast<float>(c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return any ? v : 0;
}

// Advance of a character at bake size; a tab is four spaces.
float Advance(const Font& font, uint32_t c) {
    if (c == '\t')
        return font.Glyph(' ').advance * 4;
    return font.Glyph(c).advance;
}
} // namespace

// Each entry of m_chars carries its colour and its position in the source, counted in code points.
// Markup yields no entry but still advances the position: in "<b>A</b>" the A has source 3 and
// m_sourceCount ends at 8. Unknown tags and a "<" without ">" stay in the text as ordinary
// characters.
void TextLayout::Decode(std::string_view text, bool richText) {
    m_chars.clear();
    m_colorStack.clear();
    Color color = Color::white;
    size_t i = 0;
    uint32_t source = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                Color c;
                if (const float quad = QuadSize(tag); quad > 0) {
                    m_chars.push_back({kObjectReplacement, color, source, quad});
                } else if (tag.starts_with("color=") &&
                           (Color::FromHex(tag.substr(6), c) || NamedColor(tag.substr(6), c))) {
                    // The stack holds the outer colours, so nested tags restore the right one. A
                    // colour left open lasts to the end of the text, and a surplus closing tag is
                    // swallowed without effect.
                    m_colorStack.push_back(color);
                    color = c;
                } else if (tag == "/color") {
                    if (!m_colorStack.empty()) {
                        color = m_colorStack.back();
                        m_colorStack.pop_back();
                    }
                } else {
                    // Bold, italic and size tags are recognised only to hide them; they change
                    // neither glyphs nor sizes.
                    known = tag == "b" || tag == "/b" || tag == "i" || tag == "/i" ||
                            tag.starts_with("size=") || tag == "/size";
                }
                if (known) {
                    source += CountCodepoints(text.substr(i, close + 1 - i));
                    i = close + 1;
                    continue;
                }
            }
        }
        const uint32_t cp = NextCodepoint(text, i);
        // A carriage return makes no character yet counts as a source position, so "\r\n" breaks
        // the line once and later positions stay right.
        if (cp != '\r')
            m_chars.push_back({cp, color, source});
        ++source;
    }
    m_sourceCount = source;
}

// A quad's width depends on the unit scale and not on the font scale, so best fit does not shrink
// it.
float TextLayout::CharAdvance(const Font& font, const Char& c, float scale) const {
    if (c.quadSize > 0)
        return c.quadSize * m_unitScale;
    return Advance(font, c.codepoint) * scale;
}

// Pads with collapsed vertices up to source position upTo, so that the vertices of code point n
// start at index 4 * n. For the A of "<b>A</b>" 12 go in first. It does nothing when the list is
// already that long.
void TextLayout::FillVertices(uint32_t upTo, float x, float y) {
    while (m_vertices.size() < static_cast<size_t>(upTo) * 4)
        m_vertices.push_back(Vector2(x, y));
}

// Fills each line greedily. end is where the line's text stops and next where the following line
// starts; next = n + 1 marks the last line. With advances of 1 and maxWidth 4, "ab cd" overflows
// at d (5 > 4), goes back to the blank at index 2 and gives "ab" and "cd".
void TextLayout::BreakLines(const Font& font, float scale, float maxWidth) {
    m_lines.clear();
    m_brokeInsideWord = false;
    const size_t n = m_chars.size();
    size_t begin = 0;
    // begin may equal n, so empty text gives one empty line and a newline at the very end opens
    // one more.
    while (begin <= n) {
        float width = 0;
        size_t i = begin;
        size_t lastBlank = SIZE_MAX; // a break opportunity inside this line
        const FontGlyph* prev = nullptr;
        size_t end = n, next = n + 1;
        for (; i < n; ++i) {
            const uint32_t c = m_chars[i].codepoint;
            if (c == '\n') {
                end = i;
                next = i + 1;
                break;
            }
            const FontGlyph& g = font.Glyph(c);
            const float kern = prev ? font.Kerning(*prev, g) : 0.0f;
            const float w = width + kern * scale + CharAdvance(font, m_chars[i], scale);
            // i > begin keeps at least one character on each line, without which a very narrow box
            // would loop forever. A blank never triggers a wrap, since blanks at a line's end do
            // not count in its width.
            if (w > maxWidth && i > begin && !IsBlank(c)) {
                if (lastBlank != SIZE_MAX) {
                    end = lastBlank;
                    next = lastBlank + 1;
                } else {
                    end = i; // one long word: break inside it
                    next = i;
                    m_brokeInsideWord = true;
                }
                break;
            }
            if (IsBlank(c))
                lastBlank = i;
            width = w;
            prev = &g;
        }
        // The line's width without the blanks at its end, so alignment sees the ink.
        size_t inkEnd = end;
        while (inkEnd > begin && IsBlank(m_chars[inkEnd - 1].codepoint))
            --inkEnd;
        float w = 0;
        prev = nullptr;
        for (size_t k = begin; k < inkEnd; ++k) {
            const FontGlyph& g = font.Glyph(m_chars[k].codepoint);
            w += (prev ? font.Kerning(*prev, g) : 0.0f) * scale + CharAdvance(font, m_chars[k], scale);
            prev = &g;
        }
        m_lines.push_back({begin, inkEnd, w});
        if (next > n)
            break;
        // Blanks where a wrapped line broke do not start the next one.
        begin = next;
        // After a newline the leading blanks stay, which preserves indentation.
        if (end != n && end < n && m_chars[end].codepoint != '\n')
            while (begin < n && IsBlank(m_chars[begin].codepoint))
                ++begin;
    }
}

// The first line takes ascent minus descent, with descent negative below the baseline, and each
// further line adds one spaced line height. Ascent 10, descent -2, line height 14 and spacing 1
// give 2 * 14 + 12 = 40 for three lines at scale 1.
float TextLayout::BlockHeight(const Font& font, float scale, float lineSpacing, size_t lines) const {
    if (lines == 0)
        return 0;
    return (static_cast<float>(lines - 1) * font.lineHeight() * lineSpacing + font.ascent() -
            font.descent()) *
           scale;
}

// Breaks the lines for a trial size and overwrites m_lines and m_brokeInsideWord in doing so. The
// 0.01 allows for rounding, as in a box made exactly as large as a measured text. A size that
// splits words still counts as fitting.
bool TextLayout::Fits(const Font& font, float size, const TextSettings& s, float width, float height) {
    const float scale = size / font.bakeSize();
    BreakLines(font, scale, s.wrap ? width : std::numeric_limits<float>::infinity());
    if (BlockHeight(font, scale, s.lineSpacing, m_lines.size()) > height + 0.01f)
        return false;
    for (const Line& l : m_lines)
        if (l.width > width + 0.01f)
            return false;
    return true;
}

void TextLayout::Layout(const Font& font, std::string_view text, const TextSettings& s, float width,
                        float height) {
    // Cleared ahead of the early returns, so an unloaded font or a size of zero leaves an empty
    // result and not the previous one.
    m_quads.clear();
    m_lines.clear();
    m_vertices.clear();
    m_size = {};
    m_linesBeforeTruncation = 0;
    m_brokeInsideWord = false;
    m_fontSize = s.fontSize;
    m_unitScale = s.unitScale;
    if (!font.loaded() || font.bakeSize() <= 0)
        return;
    Decode(text, s.richText);

    float size = std::max(s.fontSize, 0.0f);
    if (s.bestFit) {
        // The largest whole size from the maximum down that fits; the minimum when none does.
        int lo = static_cast<int>(std::floor(std::max(1.0f, s.bestFitMinSize)));
        int hi = std::max(lo, static_cast<int>(std::floor(s.bestFitMaxSize)));
        if (Fits(font, static_cast<float>(hi), s, width, height)) {
            lo = hi;
        } else {
            // hi is known not to fit, while lo fits or is the untested minimum. From 10 to 20 with
            // 14 the largest that fits, the trials 15, 12, 13 and 14 leave lo at 14 and hi at 15.
            // The halving relies on smaller sizes fitting whenever a larger one does.
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                if (Fits(font, static_cast<float>(mid), s, width, height))
                    lo = mid;
                else
                    hi = mid;
            }
        }
        size = static_cast<float>(lo);
    }
    m_fontSize = size;
    if (size <= 0)
        return;
    const float scale = size / font.bakeSize();
    // Needed even after best fit, because the last trial may have been for a size other than the
    // chosen one.
    BreakLines(font, scale, s.wrap ? width : std::numeric_limits<float>::infinity());

    const float lineHeight = font.lineHeight() * s.lineSpacing * scale;
    size_t keep = m_lines.size();
    m_linesBeforeTruncation = keep;
    // Cuts from the end but keeps one line, even when that line alone is taller than the box.
    if (!s.overflowVertical)
        while (keep > 1 && BlockHeight(font, scale, s.lineSpacing, keep) > height + 0.01f)
            --keep;
    m_lines.resize(keep);
    const float blockHeight = BlockHeight(font, scale, s.lineSpacing, keep);

    // The nine alignments form a 3 by 3 grid: 5 gives column 2 and row 1, right and middle. Values
    // outside 0 to 8 are clamped to the nearest corner.
    const int column = std::clamp(s.alignment, 0, 8) % 3;
    const int row = std::clamp(s.alignment, 0, 8) / 3;
    // The y of the block's upper edge. For a box of 100 and a block of 40 it is 100, 70 or 40 for
    // upper, middle and lower.
    float top = height; // upper
    if (row == 1)
        top = (height + blockHeight) * 0.5f;
    else if (row == 2)
        top = blockHeight;

    float widest = 0;
    for (size_t li = 0; li < m_lines.size(); ++li) {
        const Line& line = m_lines[li];
        widest = std::max(widest, line.width);
        // Centred and right-aligned lines wider than the box get a negative x and stick out on the
        // left.
        float x = 0;
        if (column == 1)
            x = (width - line.width) * 0.5f;
        else if (column == 2)
            x = width - line.width;
        const float baseline = top - font.ascent() * scale - static_cast<float>(li) * lineHeight;
        const FontGlyph* prev = nullptr;
        for (size_t k = line.begin; k < line.end; ++k) {
            const Char& ch = m_chars[k];
            const FontGlyph& g = font.Glyph(ch.codepoint);
            if (prev)
                x += font.Kerning(*prev, g) * scale;
            // A quad tag adds nothing to m_quads; its box appears only in the vertices, centred
            // between ascent and descent. With ascent 10, descent -2, scale 1 and side 8 its
            // bottom is at baseline + 4 - 4, on the baseline.
            if (ch.quadSize > 0) {
                if (s.charVertices) {
                    const float side = ch.quadSize * m_unitScale;
                    const float bottom =
                        baseline + (font.ascent() + font.descent()) * 0.5f * scale - side * 0.5f;
                    FillVertices(ch.source, x, baseline);
                    m_vertices.push_back(Vector2(x, bottom + side));
                    m_vertices.push_back(Vector2(x + side, bottom + side));
                    m_vertices.push_back(Vector2(x + side, bottom));
                    m_vertices.push_back(Vector2(x, bottom));
                }
                x += CharAdvance(font, ch, scale);
                // The next character is not kerned against the placeholder.
                prev = nullptr;
                continue;
            }
            const bool drawn = g.visible && ch.codepoint != '\t';
            const Rect quad(x + g.plane.x * scale, baseline + g.plane.y * scale, g.plane.width * scale,
                            g.plane.height * scale);
            if (drawn)
                m_quads.push_back({quad, g.uv, baseline, ch.color});
            if (s.charVertices) {
                // Covers the source positions skipped since the last placed character, such as
                // tags or blanks trimmed at a wrap, before this one's corners go in: top left, top
                // right, bottom right, bottom left.
                FillVertices(ch.source, x, baseline);
                if (drawn) {
                    m_vertices.push_back(Vector2(quad.x, quad.y + quad.height));
                    m_vertices.push_back(Vector2(quad.x + quad.width, quad.y + quad.height));
                    m_vertices.push_back(Vector2(quad.x + quad.width, quad.y));
                    m_vertices.push_back(Vector2(quad.x, quad.y));
                } else {
                    FillVertices(ch.source + 1, x, baseline);
                }
            }
            x += CharAdvance(font, ch, scale);
            prev = &g;
        }
        // What follows the line's last character (its blanks, markup, the break) sits at its end
        // until the next line's first character says otherwise.
        if (s.charVertices && li + 1 == m_lines.size() && keep == m_linesBeforeTruncation)
            FillVertices(m_sourceCount, x, baseline);
    }
    // The width is that of the widest kept line and not of the box; the height leaves out lines
    // that were cut.
    m_size = {widest, blockHeight};
}

float TextLayout::PreferredWidth(const Font& font, std::string_view text, float fontSize) {
    // One instance per thread: its vectors keep their capacity between calls, and threads do not
    // disturb each other.
    thread_local TextLayout scratch;
    TextSettings s;
    s.fontSize = fontSize;
    s.wrap = false;
    s.overflowVertical = true;
    // With wrapping and cutting off, the box has no influence on the size, so 0 by 0 will do.
    scratch.Layout(font, text, s, 0, 0);
    return scratch.size().x;
}

float TextLayout::PreferredHeight(const Font& font, std::string_view text, float fontSize, float lineSpacing,
                                  float wrapWidth) {
    thread_local TextLayout scratch;
    TextSettings s;
    s.fontSize = fontSize;
    s.lineSpacing = lineSpacing;
    // An infinite width asks for the height without wrapping, while a finite 0 still wraps.
    s.wrap = std::isfinite(wrapWidth);
    s.overflowVertical = true;
    scratch.Layout(font, text, s, std::isfinite(wrapWidth) ? wrapWidth : 0, 0);
    return scratch.size().y;
}
