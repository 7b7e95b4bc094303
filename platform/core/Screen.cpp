/*
 * Keeps the window size, full-screen flag and sleep timeout in one static state. Current and
 * requested values are separate: SetSize changes the current size alone, while SetResolution
 * changes both and raises a counter that tells readers a new request was made.
 */
#include "platform/core/Screen.h"

#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"

#include <algorithm>
#include <string>

namespace {

struct ScreenState {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    int sleepTimeout = SleepTimeout::SystemSetting;
    int requestedWidth = 1280;
    int requestedHeight = 720;
    bool requestedFullScreen = false;
    std::uint64_t generation = 0;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

// Every new engine starts from the default window, as a fresh process would.
void ResetScreen() { State() = ScreenState{}; }

// The comma expression exists to run Register during static initialisation; the bool only gives it
// a variable to initialise.
[[maybe_unused]] const bool g_resetRegistered = (StaticReset::Register(&ResetScreen), true);

} // namespace

int Screen::width() { return State().width; }

int Screen::height() { return State().height; }

void Screen::SetSize(int width, int height) {
    ScreenState& s = State();
    // Clamped to at least 1, so a size of 0x0 is stored as 1x1.
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
}

bool Screen::fullScreen() { return State().fullScreen; }

void Screen::SetFullScreen(bool fullScreen) {
    const ScreenState& s = State();
    // Counts as a new resolution request at the current size, even if the flag is unchanged.
    SetResolution(s.width, s.height, fullScreen);
}

int Screen::sleepTimeout() { return State().sleepTimeout; }

void Screen::SetSleepTimeout(int timeout) { State().sleepTimeout = timeout; }

void Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0) {
        Debug::Log("Screen: ignored resolution " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    ScreenState& s = State();
    s.requestedWidth = width;
    s.requestedHeight = height;
    s.requestedFullScreen = fullScreen;
    // Rises even when the same values are requested again, so compare this number rather than the
    // sizes.
    ++s.generation;
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
}

int Screen::requestedWidth() { return State().requestedWidth; }

int Screen::requestedHeight() { return State().requestedHeight; }

bool Screen::requestedFullScreen() { return State().requestedFullScreen; }

std::uint64_t Screen::resolutionRequestGeneration() { return State().generation; }
