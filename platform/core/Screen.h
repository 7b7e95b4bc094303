#pragma once

#include <cstdint>

// Values for Screen::sleepTimeout besides a number of seconds.
namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
} // namespace SleepTimeout

// The game's view of the window. The window backend reports the real size with SetSize and
// polls resolutionRequestGeneration() to see when the game asked for a new mode.
class Screen {
public:
    Screen() = delete;

    static int width();
    static int height();
    // Sizes below one pixel are reported as one, so aspect ratios never divide by zero.
    static void SetSize(int width, int height);

    static bool fullScreen();
    // A request like SetResolution at the current size.
    static void SetFullScreen(bool fullScreen);

    // Seconds of inactivity before the screen may dim, or a SleepTimeout value.
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);

    // Records a mode request for the window backend and takes its size at once, so layout
    // in the same frame sees it. Non-positive sizes are ignored.
    static void SetResolution(int width, int height, bool fullScreen);
    static int requestedWidth();
    static int requestedHeight();
    static bool requestedFullScreen();
    // Increases with every request; 0 means none yet.
    static std::uint64_t resolutionRequestGeneration();
};
