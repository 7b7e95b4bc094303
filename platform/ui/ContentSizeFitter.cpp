/*
 * Fits a rectangle to its content's minimum or preferred size, one axis per SetLayout call (0
 * horizontal, otherwise vertical).
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

void ContentSizeFitter::Reflect(Reflector& r) {
    r.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
    r.Field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::SetLayout(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    auto* rt = GetComponent<RectTransform>();
    if (mode == FitMode::Unconstrained || !rt)
        return;
    const LayoutSizes s = LayoutUtility::Sizes(*rt, axis);
    // Whole units: 120.4 becomes 120. A rectangle already within 0.01 of that is not written
    // again.
    const float size = std::round(mode == FitMode::MinSize ? s.min : s.preferred);
    if (std::fabs(rt->rect().size()[axis] - size) > 0.01f)
        rt->SetSizeWithCurrentAnchors(axis, size);
}
