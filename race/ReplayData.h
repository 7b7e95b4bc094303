#pragma once
// One recorded sample of a run, taken every physics step.

#include "platform/math/Vector3.h"

struct ReplayData {
    bool showTail = false;
    float time = 0;   // race clock, seconds
    Vector3 pos;      // world position
    Vector3 rotation; // world Euler angles, degrees
};
