/*
 * Accepts a pointer only where the mask's screen rectangle contains it; a subclass may override
 * the test.
 */
#include "platform/ui/Mask.h"

#include "platform/core/Reflector.h"

bool Mask::IsRaycastLocationValid(const Vector2& screenPoint, const Rect& screenRect) const {
    return screenRect.Contains(screenPoint);
}

void Mask::Reflect(Reflector& r) {
    r.Field("showMaskGraphic", &Mask::showMaskGraphic);
}
