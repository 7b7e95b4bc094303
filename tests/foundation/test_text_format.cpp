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
