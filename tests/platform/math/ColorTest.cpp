/*
 * Covers parsing of hex colours, conversion between float and byte channels, and channel
 * arithmetic. Tables feed FromHex both good and bad text, and the conversion test runs through
 * every byte value, so rounding must hold over the full range.
 */
#include "platform/math/Color.h"

#include <gtest/gtest.h>

#include <ostream>

// Global so gtest finds it by argument-dependent lookup.
static std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << '(' << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

namespace {

TEST(Color, FromHexParsesSixAndEightDigits) {
    struct Case {
        const char* text;
        Color expected;
    };
    // Six digits leave alpha at 1, eight set it: 80 is 128, giving 128 / 255. Upper and lower case
    // digits may be mixed.
    const Case cases[] = {
        {"#FF0000", Color::red},
        {"#00ff0080", Color(0, 1, 0, 128 / 255.0f)},
        {"#000000", Color::black},
        {"#FFFFFF00", Color(1, 1, 1, 0)},
        {"#1a2B3c", Color(0x1a / 255.0f, 0x2b / 255.0f, 0x3c / 255.0f)},
    };
    for (const auto& c : cases) {
        Color out = Color::clear;
        ASSERT_TRUE(Color::FromHex(c.text, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text << " gave " << out;
    }
}

TEST(Color, FromHexRejectsMalformedTextAndLeavesOutputAlone) {
    for (const char* bad :
         {"", "#", "FF0000", "#FF00", "#FF000", "#FF00001", "#GG0000", "#FF00 0", "#FF0000FF0"}) {
        // Four different values make a write to even one channel visible after a rejected parse.
        Color out(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(Color::FromHex(bad, out)) << '"' << bad << '"';
        EXPECT_EQ(out, Color(0.1f, 0.2f, 0.3f, 0.4f)) << bad;
    }
}

TEST(Color, Color32ConversionRoundsAndClamps) {
    // 0.5 * 255 = 127.5 goes up to 128, and 0.2 * 255 = 51. Below, 0.999 * 255 = 254.7 rounds to
    // 255 where truncation would give 254.
    EXPECT_EQ(Color32(Color(0.5f, 0.0f, 1.0f, 0.2f)), Color32(128, 0, 255, 51));
    EXPECT_EQ(Color32(Color(2.0f, -1.0f, 0.999f, 1.0f)), Color32(255, 0, 255, 255));
    // Every byte value survives a trip through float and back.
    for (int v = 0; v < 256; ++v) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
        const auto b = static_cast<std::uint8_t>(v);
        const Color32 c32(b, b, b, b);
        EXPECT_EQ(Color32(Color(c32)), c32) << v;
    }
    EXPECT_EQ(Color(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
}

TEST(Color, ArithmeticAndLerp) {
    // Alpha is added like the other channels and nothing is clamped, hence 1 + 1 = 2.
    EXPECT_EQ(Color::red + Color::green, Color(1, 1, 0, 2));
    EXPECT_EQ(Color::white - Color::red, Color(0, 1, 1, 0));
    EXPECT_EQ(Color::white * Color(0.5f, 0.25f, 1, 0.5f), Color(0.5f, 0.25f, 1, 0.5f));
    EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(2.0f * Color::gray, Color(1, 1, 1, 2));
    EXPECT_EQ(Color::white / 4.0f, Color(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2.0f), Color::white);
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // Colour goes 0 + (0.5 - 0) * 2 = 1, while alpha stays 1 because both ends have 1.
    EXPECT_EQ(Color::LerpUnclamped(Color::black, Color::gray, 2.0f), Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::black.grayscale(), 0.0f);
    EXPECT_GT(Color::green.grayscale(), Color::red.grayscale());
    EXPECT_EQ(Color().a, 1.0f);
}

} // namespace
