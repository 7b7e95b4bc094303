#pragma once
// A mask whose rectangle is a hole for pointers: inside it, touches fall through the mask and its
// children to whatever lies beneath; outside it they reach them. With an OrnHoleImage child
// covering the screen it points the player at one control and keeps the rest out of reach.

#include "platform/ui/Mask.h"

class Reflector;

class OrnHoleMask : public Mask {
public:
    bool IsRaycastLocationValid(const Vector2& screenPoint, const Rect& screenRect) const override;
    static void Reflect(Reflector& r);
};
