/*
 * Registers ignoreLayout and the width and height overrides with the reflector, each under its own
 * member name and without checking the range of the values.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/core/Reflector.h"

void LayoutElement::Reflect(Reflector& r) {
    r.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    r.Field("minWidth", &LayoutElement::minWidth);
    r.Field("minHeight", &LayoutElement::minHeight);
    r.Field("preferredWidth", &LayoutElement::preferredWidth);
    r.Field("preferredHeight", &LayoutElement::preferredHeight);
    r.Field("flexibleWidth", &LayoutElement::flexibleWidth);
    r.Field("flexibleHeight", &LayoutElement::flexibleHeight);
}
