#pragma once
// A text label. The UI only holds and lays out its rectangle; the renderer shapes, measures and
// draws the string with its distance-field font.

#include "platform/ui/Graphic.h"

#include <memory>
#include <string>

class Font;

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

    // What a layout group asks of a label, in canvas units: the width of its longest line
    // unwrapped, and the height of its lines wrapped at a width (both at the largest size best
    // fit may use). Kept until the text, its size or its font change.
    float preferredWidth() const;
    float preferredHeight(float width) const;
    // The string the renderer lays out (markup included), and the font it uses (null when
    // there is none to be had).
    const std::string& layoutText() const { return drawnText(); }
    std::shared_ptr<Font> LoadFont() const;

protected:
    // The string handed to the renderer; labels that rewrite their markup draw something else.
    virtual const std::string& drawnText() const { return text; }

private:
    struct Measured {
        std::string text;
        std::string font;
        int size = -1;
        FontStyle style = FontStyle::Normal;
        float lineSpacing = 0;
        float width = 0;      // preferred width
        float wrapWidth = -1; // the width the height was measured at
        float height = 0;
    };
    // Brings the cache in step with the current fields; false when nothing can be measured.
    bool Measure() const;
    mutable Measured m_measured;
};
