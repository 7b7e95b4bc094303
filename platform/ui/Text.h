#pragma once
// A text label. The UI only holds and lays out its rectangle; the renderer shapes, measures and
// draws the string with its distance-field font.

#include "platform/ui/Graphic.h"

#include <string>

// Where the text sits in its rectangle.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    std::string text;
    std::string font; // resource path; "" = the default font
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // Classic accessors, for code that reads better with them.
    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    void PopulateDrawList(UIDrawList& list, const UIDrawContext& ctx) const override;
    static void Reflect(Reflector& r);

protected:
    // The string handed to the renderer; labels that rewrite their markup draw something else.
    virtual const std::string& drawnText() const { return text; }
};
