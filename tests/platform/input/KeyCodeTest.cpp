/*
 * Checks that KeyCodeName and ParseKeyCode are inverses over the whole enum, and that both handle
 * values and texts outside it. Parsing ignores case and accepts a few short aliases, but otherwise
 * needs the exact name.
 */
#include "platform/input/KeyCode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

// Takes any index, including kKeyCodeCount itself, which gives the first value past the enum.
KeyCode KeyAt(std::size_t index) {
    return static_cast<KeyCode>(index);
}

TEST(KeyCodeName, NamesMatchTheEnumerators) {
    const struct {
        KeyCode key;
        std::string_view name;
    } cases[] = {
        {KeyCode::None, "None"},
        {KeyCode::A, "A"},
        {KeyCode::Z, "Z"},
        {KeyCode::Alpha0, "Alpha0"},
        {KeyCode::Alpha9, "Alpha9"},
        {KeyCode::Return, "Return"},
        {KeyCode::LeftArrow, "LeftArrow"},
        {KeyCode::DownArrow, "DownArrow"},
        {KeyCode::RightControl, "RightControl"},
        {KeyCode::F1, "F1"},
        {KeyCode::F12, "F12"},
        {KeyCode::Mouse0, "Mouse0"},
        {KeyCode::Mouse2, "Mouse2"},
        {KeyCode::JoystickButton0, "JoystickButton0"},
        {KeyCode::JoystickButton9, "JoystickButton9"},
    };
    for (const auto& c : cases) {
        // The string_view side makes this compare characters and not pointers.
        EXPECT_EQ(KeyCodeName(c.key), c.name);
    }
}

// Walks the values from 0 up to kKeyCodeCount, so the codes must be contiguous: each value in that
// range needs a name of its own.
TEST(KeyCodeName, EveryCodeHasADistinctNameThatParsesBack) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
        const std::string name = KeyCodeName(KeyAt(i));
        EXPECT_NE(name, "Unknown");
        // insert reports false in second when the name is already in the set, which is how two
        // codes sharing a name are caught.
        EXPECT_TRUE(seen.insert(name).second) << "duplicate name " << name;
        KeyCode parsed = KeyCode::None;
        EXPECT_TRUE(ParseKeyCode(name, &parsed)) << name;
        EXPECT_EQ(parsed, KeyAt(i)) << name;
    }
}

TEST(KeyCodeName, ValuesOutsideTheEnumReadAsUnknown) {
    EXPECT_STREQ(KeyCodeName(KeyAt(kKeyCodeCount)), "Unknown");
    EXPECT_STREQ(KeyCodeName(static_cast<KeyCode>(-1)), "Unknown");
}

// Besides the enumerator names, Up, Down, Left and Right stand for the arrow keys, Enter for
// Return and Esc for Escape, also in any case.
TEST(ParseKeyCode, AcceptsNamesInAnyCaseAndTheScriptAliases) {
    const struct {
        std::string_view text;
        KeyCode expected;
    } cases[] = {
        {"LeftArrow", KeyCode::LeftArrow},
        {"leftarrow", KeyCode::LeftArrow},
        {"LEFTARROW", KeyCode::LeftArrow},
        {"a", KeyCode::A},
        {"alpha3", KeyCode::Alpha3},
        {"f12", KeyCode::F12},
        {"joystickbutton7", KeyCode::JoystickButton7},
        {"mOuSe1", KeyCode::Mouse1},
        {"Up", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow},
        {"LEFT", KeyCode::LeftArrow},
        {"Right", KeyCode::RightArrow},
        {"Enter", KeyCode::Return},
        {"enter", KeyCode::Return},
        {"Return", KeyCode::Return},
        {"Esc", KeyCode::Escape},
        {"ESC", KeyCode::Escape},
        {"Escape", KeyCode::Escape},
    };
    for (const auto& c : cases) {
        KeyCode parsed = KeyCode::None;
        EXPECT_TRUE(ParseKeyCode(c.text, &parsed)) << c.text;
        EXPECT_EQ(parsed, c.expected) << c.text;
    }
}

TEST(ParseKeyCode, RejectsNearMissesAndLeavesTheOutputAlone) {
    using namespace std::string_view_literals;
    // There is no trimming and no prefix matching, and Unknown is not a name that can be parsed.
    // The sv suffix keeps the zero byte in the last entry, making its length 2; built from a plain
    // pointer it would end at A and be accepted.
    const std::string_view cases[] = {
        "",   "Unknown",  "F13", "F0",     "Alpha10", "Left Arrow", " A",
        "A ", "UpArrows", "Up1", "Mouse3", "Ctrl",    "A\0"sv,
    };
    for (const std::string_view text : cases) {
        // Tab is a starting value that none of the texts means, so any write by a failed parse
        // shows.
        KeyCode parsed = KeyCode::Tab;
        EXPECT_FALSE(ParseKeyCode(text, &parsed)) << '"' << text << '"';
        EXPECT_EQ(parsed, KeyCode::Tab) << '"' << text << '"';
    }
}

// A null output pointer is allowed and turns the call into a plain test of the name, with the same
// result as otherwise.
TEST(ParseKeyCode, NullOutputOnlyChecksTheName) {
    EXPECT_TRUE(ParseKeyCode("space", nullptr));
    EXPECT_TRUE(ParseKeyCode("esc", nullptr));
    EXPECT_FALSE(ParseKeyCode("spacebar", nullptr));
}

} // namespace
