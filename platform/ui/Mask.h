#pragma once
// Clips the children of its object to its rectangle: drawn with the stencil by the renderer, and
// for pointers a point outside the rectangle hits neither the mask's own graphic nor anything
// below it. The object's own graphic (if any) is the mask's visible face unless showMaskGraphic
// is off.

#include "platform/core/Component.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

class Mask : public Component {
public:
    bool showMaskGraphic = true;

    // Whether a screen point may hit the mask's object and its children; screenRect is the
    // mask's rectangle in pixels.
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint, const Rect& screenRect) const;

    static void Reflect(Reflector& r);
};
