#include "platform/ui/Text.h"

#include "platform/core/Reflector.h"

void Text::PopulateDrawList(UIDrawList& list, const UIDrawContext& ctx) const {
    const std::string& drawn = drawnText();
    if (drawn.empty())
        return;
    UIDrawCommand& c = list.AddCommand(UIDrawCommandType::Text, ctx);
    c.text = drawn;
    c.font = font;
    c.fontSize = fontSize;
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
