/*
 * Inverts the base mask's pointer test while the component is active, and otherwise accepts every
 * point.
 */
#include "visual/OrnHoleMask.h"

#include "platform/core/Reflector.h"

bool OrnHoleMask::IsRaycastLocationValid(const Vector2& screenPoint, const Rect& screenRect) const {
    if (!isActiveAndEnabled())
        return true;
    return !Mask::IsRaycastLocationValid(screenPoint, screenRect);
}

void OrnHoleMask::Reflect(Reflector& r) {
    r.Base("Mask");
}
