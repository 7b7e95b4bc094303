#pragma once

#include "platform/input/PointerPosition.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as seen in the current frame.
struct Touch {
    int fingerId = -1;
    PointerPosition position;
    // Movement since the previous frame; zero in the frame the finger went down.
    PointerPosition deltaPosition;
    // A default Touch (what GetTouch returns for a bad index) reads as a finger that is already gone.
    TouchPhase phase = TouchPhase::Canceled;
};
