#pragma once
// One wheel of a car as its controller sees it: the wheel, whether it steers (never read: the
// cars do not steer) and whether the motor drives it.

#include "platform/core/Ref.h"
#include "platform/physics/RaycastWheel.h"

class RaycastWheel;

struct WheelEntry {
    Ref<RaycastWheel> wheel;
    bool steer = false;
    bool power = false;
};
