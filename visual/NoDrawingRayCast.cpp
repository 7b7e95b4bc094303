/*
 * Reflects the component as a Graphic, with no fields added.
 */
#include "visual/NoDrawingRayCast.h"

#include "platform/core/Reflector.h"

void NoDrawingRayCast::Reflect(Reflector& r) {
    r.Base("Graphic");
}
