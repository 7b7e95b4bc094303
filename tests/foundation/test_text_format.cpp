#include "foundation/TextFormat.h"

#include <gtest/gtest.h>

TEST(TextFormat, FillsNumberedPlaceholdersAndLeavesTheRestAsItStands) {
    const std::vector<std::string> ab{"a", "b"};
    const std::vector<std::string> eleven{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"};
    struct Case {
        const char* pattern;
        const std::vector<std::string>& args;
        const char* expected;
    };
    const Case cases[] = {
        {"{0}-{1} {2} {x} {", ab, "a-b {2} {x} {"}, // past the end, not digits, unmatched
        {"{1}{0}{1}", ab, "bab"},                   // any order, used twice
        {"{}", ab, "{}"},
        {"{10}", eleven, "ten"},    // two digits
        {"{010}", eleven, "{010}"}, // three digits is not a placeholder
        {"{{0}}", ab, "{a}"},       // the first brace has no digits to its close
        {"", ab, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFormat::Fill(c.pattern, c.args), c.expected) << c.pattern;
    // An argument is put in as it stands, never read for placeholders of its own.
    EXPECT_EQ(TextFormat::Fill("{0}{1}", {"{1}", "b"}), "{1}b");
}

TEST(TextFormat, ShortenedKeepsWholeCharactersAndEndsWithAnEllipsis) {
    struct Case {
        const char* text;
        std::size_t max;
        const char* expected;
    };
    const Case cases[] = {
        {"Hill", 4, "Hill"},                           // fits: as it stands
        {"Hills", 4, "Hil\u2026"},                     // the ellipsis counts among the characters
        {"Zo\u00eb\u00eb\u00eb", 4, "Zo\u00eb\u2026"}, // characters, not bytes: no é split
        {"ab cd", 4, "ab\u2026"},                      // no space left before the ellipsis
        {"abc", 1, "\u2026"},
        {"abc", 0, ""},
        {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFormat::Shortened(c.text, c.max), c.expected) << c.text << " to " << c.max;
}
