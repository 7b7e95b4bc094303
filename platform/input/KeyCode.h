#pragma once

#include <cstddef>
#include <string_view>

// Every key, mouse button and gamepad button the game can ask about. The values run contiguously from
// 0 so the input state can keep one bit per code; kKeyCodeCount follows the last one.
// clang-format off
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown, Pause,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0, Mouse1, Mouse2,
    JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
    JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
};
// clang-format on

inline constexpr std::size_t kKeyCodeCount = static_cast<std::size_t>(KeyCode::JoystickButton9) + 1;

// The enumerator's name ("LeftArrow", "Alpha3"); "Unknown" for a value outside the enum.
const char* KeyCodeName(KeyCode key);

// Reads a key name as scripts and settings write it: any enumerator name in any letter case, plus the
// aliases "Up", "Down", "Left", "Right", "Enter" and "Esc". On failure *key is left untouched; key may
// be null to only check the name.
bool ParseKeyCode(std::string_view name, KeyCode* key);
