/*
 * Registers the three exemption flags with the reflector, each under its member name.
 */
#include "platform/ui/LayoutCheck.h"

#include "platform/core/Reflector.h"

void LayoutCheck::Reflect(Reflector& r) {
    r.Field("ignore", &LayoutCheck::ignore);
    r.Field("mayOverlap", &LayoutCheck::mayOverlap);
    r.Field("mayLeaveScreen", &LayoutCheck::mayLeaveScreen);
}
