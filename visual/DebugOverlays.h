#pragma once
// The developer overlays (DebugLog, FpsShow) are hidden until F3 is pressed; F3 hides them
// again. One switch for all of them, flipped at most once a frame however many overlays ask.

class DebugOverlays {
public:
    DebugOverlays() = delete;

    static bool visible() { return s_visible; }
    static void SetVisible(bool visible) { s_visible = visible; }
    // Called by every overlay each frame: reads F3.
    static void PollToggleKey();
    static void ForgetPolledFrame() { s_polledFrame = -1; }

private:
    static inline bool s_visible = false;
    static inline int s_polledFrame = -1;
};
