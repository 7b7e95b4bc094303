/*
 * Gives subclasses their defaults: no draw commands, a hit anywhere inside the screen rectangle,
 * and an Equal stencil test only when maskable is on and at least one mask is active.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Reflector.h"

void Graphic::PopulateDrawList(UIDrawList&, const UIDrawContext&) const {}

bool Graphic::IsRaycastLocationValid(const Vector2& screenPoint, const Rect& screenRect) const {
    return screenRect.Contains(screenPoint);
}

UIStencilCompare Graphic::StencilCompare(int maskDepth, bool) const {
    return maskable && maskDepth > 0 ? UIStencilCompare::Equal : UIStencilCompare::Always;
}

void Graphic::Reflect(Reflector& r) {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
    r.Field("maskable", &Graphic::maskable);
}
