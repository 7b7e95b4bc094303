#pragma once
// An overlay's hold on the keyboard: taken while it is up, given back to the menu panels only
// after the frame it went down in, so the Escape or Enter that closed it does not act twice.

class KeyboardHold {
public:
    // Up or down this frame.
    void Set(const void* owner, bool up);
    // Once a frame: gives the keyboard back once the frame it went down in is over.
    void Tick(const void* owner);
    // At once (the overlay is going away).
    void Release(const void* owner);

private:
    bool m_up = false;
    int m_releaseFrame = -1;
};
