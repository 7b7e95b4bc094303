/*
 * Converts between key codes and their text names. One table serves both directions: KeyCodeName
 * indexes it by the enum value, while ParseKeyCode scans it and then a short alias table.
 * Compile-time checks tie the table's size and order to the enum, so a new key code needs its name
 * inserted at the matching position or the build fails.
 */
#include "platform/input/KeyCode.h"

#include <iterator>

namespace {

struct KeyName {
    KeyCode key;
    std::string_view name;
};

// clang-format off
constexpr KeyName kKeyNames[] = {
    {KeyCode::None, "None"}, {KeyCode::A, "A"}, {KeyCode::B, "B"}, {KeyCode::C, "C"}, {KeyCode::D, "D"},
    {KeyCode::E, "E"}, {KeyCode::F, "F"}, {KeyCode::G, "G"}, {KeyCode::H, "H"}, {KeyCode::I, "I"},
    {KeyCode::J, "J"}, {KeyCode::K, "K"}, {KeyCode::L, "L"}, {KeyCode::M, "M"}, {KeyCode::N, "N"},
    {KeyCode::O, "O"}, {KeyCode::P, "P"}, {KeyCode::Q, "Q"}, {KeyCode::R, "R"}, {KeyCode::S, "S"},
    {KeyCode::T, "T"}, {KeyCode::U, "U"}, {KeyCode::V, "V"}, {KeyCode::W, "W"}, {KeyCode::X, "X"},
    {KeyCode::Y, "Y"}, {KeyCode::Z, "Z"}, {KeyCode::Alpha0, "Alpha0"}, {KeyCode::Alpha1, "Alpha1"},
    {KeyCode::Alpha2, "Alpha2"}, {KeyCode::Alpha3, "Alpha3"}, {KeyCode::Alpha4, "Alpha4"},
    {KeyCode::Alpha5, "Alpha5"}, {KeyCode::Alpha6, "Alpha6"}, {KeyCode::Alpha7, "Alpha7"},
    {KeyCode::Alpha8, "Alpha8"}, {KeyCode::Alpha9, "Alpha9"}, {KeyCode::Space, "Space"},
    {KeyCode::Return, "Return"}, {KeyCode::Escape, "Escape"}, {KeyCode::Backspace, "Backspace"},
    {KeyCode::Tab, "Tab"}, {KeyCode::Delete, "Delete"}, {KeyCode::Insert, "Insert"}, {KeyCode::Home, "Home"},
    {KeyCode::End, "End"}, {KeyCode::PageUp, "PageUp"}, {KeyCode::PageDown, "PageDown"},
    {KeyCode::Pause, "Pause"}, {KeyCode::LeftArrow, "LeftArrow"}, {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::UpArrow, "UpArrow"}, {KeyCode::DownArrow, "DownArrow"}, {KeyCode::LeftShift, "LeftShift"},
    {KeyCode::RightShift, "RightShift"}, {KeyCode::LeftControl, "LeftControl"},
    {KeyCode::RightControl, "RightControl"}, {KeyCode::LeftAlt, "LeftAlt"}, {KeyCode::RightAlt, "RightAlt"},
    {KeyCode::F1, "F1"}, {KeyCode::F2, "F2"}, {KeyCode::F3, "F3"}, {KeyCode::F4, "F4"}, {KeyCode::F5, "F5"},
    {KeyCode::F6, "F6"}, {KeyCode::F7, "F7"}, {KeyCode::F8, "F8"}, {KeyCode::F9, "F9"}, {KeyCode::F10, "F10"},
    {KeyCode::F11, "F11"}, {KeyCode::F12, "F12"}, {KeyCode::Mouse0, "Mouse0"}, {KeyCode::Mouse1, "Mouse1"},
    {KeyCode::Mouse2, "Mouse2"}, {KeyCode::JoystickButton0, "JoystickButton0"},
    {KeyCode::JoystickButton1, "JoystickButton1"}, {KeyCode::JoystickButton2, "JoystickButton2"},
    {KeyCode::JoystickButton3, "JoystickButton3"}, {KeyCode::JoystickButton4, "JoystickButton4"},
    {KeyCode::JoystickButton5, "JoystickButton5"}, {KeyCode::JoystickButton6, "JoystickButton6"},
    {KeyCode::JoystickButton7, "JoystickButton7"}, {KeyCode::JoystickButton8, "JoystickButton8"},
    {KeyCode::JoystickButton9, "JoystickButton9"},
};
// clang-format on
static_assert(std::size(kKeyNames) == kKeyCodeCount, "every key code needs exactly one name");

// The name lookup indexes the table by value, so its order must follow the enum.
constexpr bool NamesFollowEnumOrder() {
    // Entry i must hold the code with value i. Two swapped rows would pass the size check above
    // yet make KeyCodeName return the wrong names, which is what this loop catches.
    for (std::size_t i = 0; i < std::size(kKeyNames); ++i) {
        if (kKeyNames[i].key != static_cast<KeyCode>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(NamesFollowEnumOrder(), "key names out of enum order");

// Short names people type in scripts.
constexpr KeyName kAliases[] = {
    {KeyCode::UpArrow, "Up"},       {KeyCode::DownArrow, "Down"}, {KeyCode::LeftArrow, "Left"},
    {KeyCode::RightArrow, "Right"}, {KeyCode::Return, "Enter"},   {KeyCode::Escape, "Esc"},
};

// Shifts only A to Z, so 'Q' becomes 'q' while digits and bytes outside ASCII pass unchanged.
// Unlike std::tolower it doesn't depend on the locale.
constexpr char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Equal lengths are required before the loop, both to keep b[i] in range and to stop a prefix
    // such as "Left" from matching "LeftArrow".
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Linear search over the half-open range [begin, end) in which the first match wins. An empty name
// matches nothing, since no entry in either table is empty.
bool FindIn(const KeyName* begin, const KeyName* end, std::string_view name, KeyCode* key) {
    for (const KeyName* entry = begin; entry != end; ++entry) {
        if (EqualsIgnoreCase(name, entry->name)) {
            if (key != nullptr) {
                *key = entry->key;
            }
            return true;
        }
    }
    return false;
}

} // namespace

const char* KeyCodeName(KeyCode key) {
    // A negative enum value wraps to a huge unsigned index, so the single upper bound check below
    // rejects values on both sides of the enum.
    const auto index = static_cast<std::size_t>(key);
    // The names are string literals, so data() is null-terminated.
    return index < std::size(kKeyNames) ? kKeyNames[index].name.data() : "Unknown";
}

bool ParseKeyCode(std::string_view name, KeyCode* key) {
    // Full names are tried first and the aliases only if that fails: "esc" misses the first table
    // and yields Escape from the second. "None" counts as a successful parse, so callers must look
    // at the result as well as *key to tell it from a failure. Digits need their full name:
    // "Alpha3" parses, "3" does not.
    return FindIn(std::begin(kKeyNames), std::end(kKeyNames), name, key) ||
           FindIn(std::begin(kAliases), std::end(kAliases), name, key);
}
