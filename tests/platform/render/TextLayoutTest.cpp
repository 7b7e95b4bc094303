// Text layout and measurement with the default font, headless (no GL needed).

#include "platform/render/TextLayout.h"
#include "platform/render/Font.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        if (!font)
            GTEST_SKIP() << "DejaVuSans.ttf is not installed (fonts-dejavu-core)";
    }
    // Bounding box of the laid-out glyph quads.
    static Rect Ink(const TextLayout& l) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const TextQuad& q : l.quads()) {
            x0 = std::min(x0, q.position.xMin());
            y0 = std::min(y0, q.position.yMin());
            x1 = std::max(x1, q.position.xMax());
            y1 = std::max(y1, q.position.yMax());
        }
        return Rect::MinMaxRect(x0, y0, x1, y1);
    }
    std::shared_ptr<Font> font;
    TextLayout layout;
};
} // namespace

TEST_F(TextLayoutTest, MeasuresWithAdvancesKerningAndLines) {
    const float w20 = TextLayout::PreferredWidth(*font, "Ghost Ridge", 20);
    const float w40 = TextLayout::PreferredWidth(*font, "Ghost Ridge", 40);
    EXPECT_GT(w20, 60);
    EXPECT_NEAR(w40, 2 * w20, 0.5f);
    EXPECT_GT(TextLayout::PreferredWidth(*font, "WWWW", 20),
              2 * TextLayout::PreferredWidth(*font, "iiii", 20));
    // Kerning pulls a pair together.
    const float av = TextLayout::PreferredWidth(*font, "AV", 40);
    const float apart =
        TextLayout::PreferredWidth(*font, "A", 40) + TextLayout::PreferredWidth(*font, "V", 40);
    EXPECT_LT(av, apart - 0.5f);
    // Trailing blanks do not count; the widest line of several does.
    EXPECT_FLOAT_EQ(TextLayout::PreferredWidth(*font, "abc   ", 20),
                    TextLayout::PreferredWidth(*font, "abc", 20));
    EXPECT_FLOAT_EQ(TextLayout::PreferredWidth(*font, "ab\nabcdef\nabc", 20),
                    TextLayout::PreferredWidth(*font, "abcdef", 20));

    const float one = TextLayout::PreferredHeight(*font, "x", 20);
    const float three = TextLayout::PreferredHeight(*font, "x\ny\nz", 20);
    const float lineHeight = font->lineHeight() * 20 / font->bakeSize();
    EXPECT_NEAR(three - one, 2 * lineHeight, 0.01f);
    EXPECT_NEAR(TextLayout::PreferredHeight(*font, "x\ny\nz", 20, 1.5f) - one, 3 * lineHeight, 0.01f);
    // Wrapped at a width, a sentence takes several lines.
    EXPECT_GT(TextLayout::PreferredHeight(*font, "the quick brown fox jumps over the lazy dog", 20, 1, 100),
              3 * one);
}

TEST_F(TextLayoutTest, WrapsAtWordsAndBreaksWordsLongerThanTheLine) {
    TextSettings s;
    s.fontSize = 20;
    s.overflowVertical = true;
    layout.Layout(*font, "one two three four five six", s, 90, 500);
    EXPECT_GE(layout.lineCount(), 3);
    EXPECT_LE(layout.size().x, 90.01f);
    layout.Layout(*font, "Supercalifragilistic", s, 60, 500);
    EXPECT_GE(layout.lineCount(), 3);
    EXPECT_LE(Ink(layout).xMax(), 62);
    s.wrap = false;
    layout.Layout(*font, "one two three four five six", s, 90, 500);
    EXPECT_EQ(layout.lineCount(), 1);
    EXPECT_GT(layout.size().x, 200);
}

TEST_F(TextLayoutTest, PlacesTheTextByEachOfTheNineAlignments) {
    TextSettings s;
    s.fontSize = 20;
    const float W = 300, H = 200;
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        s.alignment = a;
        layout.Layout(*font, "Mid", s, W, H);
        const Rect ink = Ink(layout);
        const int column = a % 3, row = a / 3;
        const float cx = ink.center().x, cy = ink.center().y;
        if (column == 0)
            EXPECT_LT(cx, W * 0.2f);
        else if (column == 1)
            EXPECT_NEAR(cx, W * 0.5f, 3);
        else
            EXPECT_GT(cx, W * 0.8f);
        if (row == 0)
            EXPECT_GT(cy, H * 0.8f);
        else if (row == 1)
            EXPECT_NEAR(cy, H * 0.5f, 4);
        else
            EXPECT_LT(cy, H * 0.2f);
        // Quads carry the distance field's margin around the ink.
        const float margin = font->padding() * 20 / font->bakeSize() + 1;
        EXPECT_GE(ink.xMin(), -margin);
        EXPECT_LE(ink.xMax(), W + margin);
        EXPECT_GE(ink.yMin(), -margin);
        EXPECT_LE(ink.yMax(), H + margin);
    }
}

TEST_F(TextLayoutTest, BestFitShrinksUntilItFitsAndTruncationKeepsTheFirstLine) {
    TextSettings s;
    s.bestFit = true;
    s.bestFitMinSize = 8;
    s.bestFitMaxSize = 80;
    layout.Layout(*font, "a rather long label", s, 150, 60);
    EXPECT_LT(layout.fontSize(), 80);
    EXPECT_GE(layout.fontSize(), 8);
    EXPECT_LE(layout.size().x, 150.01f);
    EXPECT_LE(layout.size().y, 60.01f);
    // Short text that fits at the maximum is never grown past it.
    layout.Layout(*font, "ok", s, 1000, 1000);
    EXPECT_FLOAT_EQ(layout.fontSize(), 80);

    TextSettings t;
    t.fontSize = 20;
    layout.Layout(*font, "1\n2\n3\n4\n5", t, 100, 50);
    EXPECT_EQ(layout.lineCount(), 2);
    layout.Layout(*font, "1\n2\n3", t, 100, 5); // not even one line fits: it still shows
    EXPECT_EQ(layout.lineCount(), 1);
    t.overflowVertical = true;
    layout.Layout(*font, "1\n2\n3\n4\n5", t, 100, 50);
    EXPECT_EQ(layout.lineCount(), 5);
}

TEST_F(TextLayoutTest, CoversTheScreensSymbolsAndFallsBackForOthers) {
    for (uint32_t cp : {0x25B6u, 0x25C0u, 0x2302u, 0xB7u, 0xE9u, uint32_t('A')})
        EXPECT_TRUE(font->HasGlyph(cp)) << std::hex << cp;
    EXPECT_FALSE(font->HasGlyph(0x65B0)); // a CJK character: not baked
    TextSettings s;
    s.fontSize = 20;
    layout.Layout(*font, "\xE6\x96\xB0", s, 100, 100); // drawn as the missing-glyph box
    EXPECT_EQ(layout.quads().size(), 1u);
    layout.Layout(*font, "\xFF\xFE", s, 100, 100); // malformed UTF-8: boxes, no crash
    EXPECT_EQ(layout.quads().size(), 2u);
}

TEST_F(TextLayoutTest, RichTextColoursRunsAndDropsStyleTags) {
    TextSettings s;
    s.fontSize = 20;
    layout.Layout(*font, "<color=#ff0000ff>R</color><b>G</b>", s, 200, 100);
    ASSERT_EQ(layout.quads().size(), 2u);
    EXPECT_EQ(layout.quads()[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(layout.quads()[1].color, Color::white);
    s.richText = false;
    layout.Layout(*font, "<b>G</b>", s, 200, 100);
    EXPECT_EQ(layout.quads().size(), 8u);
}

TEST_F(TextLayoutTest, NamedColoursTintLikeHexOnesAndUnknownNamesStayText) {
    TextSettings s;
    s.fontSize = 20;
    layout.Layout(*font, "a<color=blue>b</color><color=red>c</color>", s, 400, 100);
    ASSERT_EQ(layout.quads().size(), 3u);
    EXPECT_EQ(layout.quads()[1].color, Color(0, 0, 1, 1));
    EXPECT_EQ(layout.quads()[2].color, Color(1, 0, 0, 1));
    EXPECT_EQ(layout.quads()[0].color, Color::white);
    layout.Layout(*font, "<color=fuchsiaish>x", s, 400, 100);
    EXPECT_GT(layout.quads().size(), 1u); // the tag is shown as it stands
}

TEST_F(TextLayoutTest, QuadTagReservesAGapAndCharVerticesCountEveryCodePointInOrder) {
    TextSettings s;
    s.fontSize = 20;
    s.wrap = false;
    s.charVertices = true;
    s.unitScale = 2; // a 15-unit picture is 30 pixels here
    const std::string quad = "<quad name=key size=15 width=1 />";
    layout.Layout(*font, "ab" + quad + "c", s, 400, 100);
    EXPECT_EQ(layout.quads().size(), 3u); // the quad draws nothing itself
    const auto v = layout.charVertices();
    ASSERT_EQ(v.size(), (3 + quad.size()) * 4);
    // The gap: 30 pixels square at the tag's first character, bottom-left as its fourth vertex.
    const size_t q = 2 * 4;
    EXPECT_NEAR(v[q + 1].x - v[q].x, 30, 1e-3f);
    EXPECT_NEAR(v[q].y - v[q + 3].y, 30, 1e-3f);
    EXPECT_EQ(v[q + 3].x, v[q].x);
    EXPECT_EQ(v[q + 2].y, v[q + 3].y);
    // The rest of the tag collapses onto the pen after the gap; 'c' starts there.
    const size_t c = (2 + quad.size()) * 4;
    EXPECT_NEAR(v[c - 1].x, v[q + 1].x, 1e-3f);
    EXPECT_EQ(v[c - 1], v[c - 4]);
    EXPECT_GE(v[c + 3].x, v[q + 1].x - 2);
    EXPECT_NEAR(layout.quads()[2].position.x, v[c + 3].x, 1e-3f);
    // Without the tag, 'c' would sit 30 pixels further left.
    TextLayout plain;
    plain.Layout(*font, "abc", s, 400, 100);
    EXPECT_NEAR(layout.quads()[2].position.x - plain.quads()[2].position.x, 30, 0.5f);
}

TEST_F(TextLayoutTest, CharVerticesOfAWrappedWordStartANewLineAndDroppedLinesEndTheList) {
    TextSettings s;
    s.fontSize = 20;
    s.charVertices = true;
    const std::string text = "one two three";
    const float oneTwo = TextLayout::PreferredWidth(*font, "one two", 20);
    layout.Layout(*font, text, s, oneTwo + 5, 200);
    ASSERT_EQ(layout.lineCount(), 2);
    const auto v = layout.charVertices();
    ASSERT_EQ(v.size(), text.size() * 4);
    const size_t t3 = 8 * 4;                  // 't' of three
    EXPECT_LT(v[t3 + 3].x, v[(6) * 4 + 3].x); // left of 'o' in two: a new line
    EXPECT_LT(v[t3 + 3].y, v[6 * 4 + 3].y);   // and lower
    // Room for one line only: the list ends after "one two".
    layout.Layout(*font, text, s, oneTwo + 5, 24);
    ASSERT_EQ(layout.lineCount(), 1);
    EXPECT_LE(layout.charVertices().size(), 8u * 4);
    EXPECT_GE(layout.charVertices().size(), 7u * 4);
}

// The glyphs' distance fields are made on several threads: the atlas and the glyph table come out
// the same byte for byte as when one thread makes them all.
TEST_F(TextLayoutTest, TheAtlasIsTheSameMadeOnOneThreadOrMany) {
    const std::string path = Font::FindSystemFont("DejaVuSans.ttf");
    ASSERT_FALSE(path.empty());
    auto bake = [&](unsigned threads) {
        Font::SetBakeThreads(threads);
        std::shared_ptr<Font> f = Font::LoadFile(path);
        Font::SetBakeThreads(0);
        return f;
    };
    const std::shared_ptr<Font> one = bake(1), many = bake(5);
    ASSERT_TRUE(one && many);
    ASSERT_EQ(one->atlas()->alpha8().size(), static_cast<size_t>(Font::kAtlasSize) * Font::kAtlasSize);
    EXPECT_TRUE(one->atlas()->alpha8() == many->atlas()->alpha8());
    for (uint32_t cp : {0x41u, 0x67u, 0xE9u, 0x2605u, 0x20ACu, 0x3000u}) {
        SCOPED_TRACE(cp);
        const FontGlyph &a = one->Glyph(cp), &b = many->Glyph(cp);
        EXPECT_EQ(a.glyphIndex, b.glyphIndex);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.uv, b.uv);
        EXPECT_EQ(a.plane, b.plane);
    }
}
