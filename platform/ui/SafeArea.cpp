/*
 * Returns a process-wide override when one is set, otherwise the screen size read at each call; a
 * callback registered at static initialisation drops the override.
 */
#include "platform/ui/SafeArea.h"

#include "platform/core/Screen.h"
#include "platform/core/StaticReset.h"

namespace {
struct State {
    bool set = false;
    Rect area;
};
State& S() {
    // Built on first use, so callers do not depend on static initialisation order.
    static State s;
    return s;
}
void ResetSafeArea() {
    S() = State{};
}
[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetSafeArea), true);
} // namespace

Rect SafeArea::rect() {
    if (S().set)
        return S().area;
    return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void SafeArea::Set(const Rect& area) {
    S().set = true;
    S().area = area;
}

void SafeArea::Clear() {
    S() = State{};
}
