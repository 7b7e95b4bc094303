#pragma once
// What an object tells the layout group above it about its size, overriding what its text or
// its own group would say: minimum, preferred and flexible width and height in canvas units
// (a negative value says nothing). Flexible sizes share out the room left once every child has
// its preferred size, in proportion. ignoreLayout takes the object out of its parent's layout
// altogether (a badge laid over a row by hand).

#include "platform/core/Component.h"

class Reflector;

class LayoutElement final : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;

    float min(int axis) const { return axis == 0 ? minWidth : minHeight; }
    float preferred(int axis) const { return axis == 0 ? preferredWidth : preferredHeight; }
    float flexible(int axis) const { return axis == 0 ? flexibleWidth : flexibleHeight; }

    static void Reflect(Reflector& r);
};
