#pragma once
// The one way the game opens a link outside itself, in every build: the desktop's handler
// (xdg-open) in a session of its own, with the URL as its one argument (no shell sees it) and its
// output kept off the game's console. Starting it can fail at once (no xdg-open); it can also
// give up soon after (no browser configured: xdg-open exits non-zero). Both are reported, the
// second on the main thread in a later frame, so a button can say what really happened.

#include <functional>
#include <string>
#include <string_view>

class UrlLauncher {
public:
    UrlLauncher() = delete;
    // An opener that exits with a failure within this time counts as "no browser".
    static constexpr double kGiveUpSeconds = 5.0;

    // http:// or https:// with something after it, or mailto: with an address; no byte at or
    // below a space and no DEL anywhere. Scheme letters in any case.
    static bool IsOpenable(std::string_view url);

    // Starts the handler for an openable URL (the caller checked it). False when it could not
    // be started (logged). `failedLater` runs from DispatchOutcomes when the handler gives up.
    static bool Launch(const std::string& url, std::function<void()> failedLater);

    // Runs the callbacks of handlers that gave up since the last call. Main thread; the engine
    // calls it once a frame.
    static void DispatchOutcomes();
};
