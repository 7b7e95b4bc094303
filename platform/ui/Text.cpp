/*
 * Copies a label's settings into a draw command and answers size questions from a cache. Measure
 * refreshes the cached string, font and width; preferredHeight calls it first, then adds the
 * height for one wrap width. Drawing and measuring both go through drawnText, so a subclass that
 * rewrites its markup is measured on what it draws.
 */
#include "platform/ui/Text.h"

#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

void Text::PopulateDrawList(UIDrawList& list, const UIDrawContext& ctx) const {
    const std::string& drawn = drawnText();
    if (drawn.empty())
        return;
    UIDrawCommand& c = list.AddCommand(UIDrawCommandType::Text, ctx);
    c.text = drawn;
    c.font = font;
    c.fontSize = fontSize;
    // The enum's number crosses as a plain int, so renumbering FontStyle or TextAnchor changes
    // what the command says.
    c.fontStyle = static_cast<int>(fontStyle);
    c.lineSpacing = lineSpacing;
    c.alignment = static_cast<int>(alignment);
    c.richText = richText;
    c.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    c.overflowVertical = verticalOverflow == VerticalWrapMode::Overflow;
    c.bestFit = resizeTextForBestFit;
    c.bestFitMinSize = resizeTextMinSize;
    c.bestFitMaxSize = resizeTextMaxSize;
}

void Text::Reflect(Reflector& r) {
    r.Base("Graphic");
    r.Field("text", &Text::text);
    r.Field("font", &Text::font);
    r.Field("fontSize", &Text::fontSize).Range(1, 1000);
    r.Field("fontStyle", &Text::fontStyle);
    r.Field("lineSpacing", &Text::lineSpacing);
    r.Field("alignment", &Text::alignment);
    r.Field("richText", &Text::richText);
    r.Field("horizontalOverflow", &Text::horizontalOverflow);
    r.Field("verticalOverflow", &Text::verticalOverflow);
    r.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
    r.Field("resizeTextMinSize", &Text::resizeTextMinSize).Range(1, 1000);
    r.Field("resizeTextMaxSize", &Text::resizeTextMaxSize).Range(1, 1000);
}

// A path that fails to load ends at the default font, just as an empty one does.
std::shared_ptr<Font> Text::LoadFont() const {
    if (font.empty())
        return Font::Default();
    Font::RegisterLoader();
    std::shared_ptr<Font> f = Resources::TryLoad<Font>(font);
    return f ? f : Font::Default();
}

namespace {
// The size a label is measured at: the largest one best fit may choose.
int MeasuredSize(const Text& t) {
    // Taking the larger of the two covers limits set the wrong way round: min 30 and max 20
    // measure at 30.
    return t.resizeTextForBestFit ? std::max(t.resizeTextMinSize, t.resizeTextMaxSize) : t.fontSize;
}
} // namespace

bool Text::Measure() const {
    const std::string& s = drawnText();
    const int size = MeasuredSize(*this);
    Measured& m = m_measured;
    if (m.size == size && m.style == fontStyle && m.lineSpacing == lineSpacing && m.font == font &&
        m.text == s)
        return true;
    const std::shared_ptr<Font> f = LoadFont();
    // Leaves the cache as it was, so the next call tries the font again.
    if (!f || !f->loaded())
        return false;
    m.text = s;
    m.font = font;
    m.size = size;
    m.style = fontStyle;
    m.lineSpacing = lineSpacing;
    // Marks the height as stale, since it belonged to the previous text or font.
    m.wrapWidth = -1;
    // Sizes scale with the font size, so units in, units out.
    m.width = s.empty() ? 0.0f : std::ceil(TextLayout::PreferredWidth(*f, s, static_cast<float>(size)));
    return true;
}

float Text::preferredWidth() const {
    return Measure() ? m_measured.width : 0.0f;
}

float Text::preferredHeight(float width) const {
    if (!Measure())
        return 0.0f;
    Measured& m = m_measured;
    // Only the last width is remembered: asking at 200, 300 and 200 again measures three times.
    if (m.wrapWidth != width) {
        m.wrapWidth = width;
        const std::shared_ptr<Font> f = LoadFont();
        const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
        // A line as tall as the font even when the label is empty, so a row keeps its height.
        const std::string_view s = m.text.empty() ? std::string_view(" ") : std::string_view(m.text);
        // A wrap width below 1 counts as 1, and without wrapping an infinite width keeps lines
        // from being broken to fit.
        m.height = std::ceil(TextLayout::PreferredHeight(*f, s, static_cast<float>(m.size), lineSpacing,
                                                         wrap ? std::max(width, 1.0f)
                                                              : std::numeric_limits<float>::infinity()));
    }
    return m.height;
}
