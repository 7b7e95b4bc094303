// Numbers as the map file spells them: unchanged ones keep their text, changed ones get the
// fewest digits that read back as the same float.

#include "platform/math/Vector3.h"
#include "tools/editor/FieldJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(FieldJsonTest, NumbersKeepTheirSpellingUnlessTheyChange) {
    struct Case {
        const char* old; // the file's text, "" for none
        float value;
        const char* written;
    } cases[] = {
        {"0.123456789", 0.123456789f, "0.123456789"}, // more digits than a float holds: kept
        {"0.123456789", 0.5f, "0.5"},
        {"8.0", 8.0f, "8.0"},
        {"-10", -10.0f, "-10"},
        {"-10", -12.0f, "-12"}, // an integer stays an integer
        {"3", 3.5f, "3.5"},
        {"", 0.1f, "0.1"}, // not 0.10000000149011612
        {"", 2.0f, "2.0"},
    };
    for (const Case& c : cases) {
        const Json old = *c.old ? Json::parse(c.old) : Json();
        EXPECT_EQ(FieldJson::Number(c.value, *c.old ? &old : nullptr).dump(), c.written)
            << c.old << " " << c.value;
    }
    const Json point = Json::parse("[0, 0.0, -8.0]");
    EXPECT_EQ(FieldJson::Vector3Value(Vector3(0, 1.25f, -8), &point).dump(), "[0,1.25,-8.0]");
}
