/*
 * Measures and places children in a single row or column. For each axis CalculateLayout folds the
 * children's sizes into the group's totals, and SetLayout reads those totals back to share out the
 * size the group really got. The totals must therefore be current for the same m_children when
 * SetLayout runs. SizesOf feeds both passes, so they agree on what each child wants.
 */
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include "platform/core/Reflector.h"
#include "platform/math/Mathf.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

void HorizontalOrVerticalLayoutGroup::Reflect(Reflector& r) {
    r.Base("LayoutGroup");
    r.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
    r.Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
    r.Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
    r.Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
    r.Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
    r.Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}

HorizontalOrVerticalLayoutGroup::ChildSizes
HorizontalOrVerticalLayoutGroup::SizesOf(const RectTransform& child, int axis) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const LayoutSizes s = LayoutUtility::Sizes(child, axis);
    ChildSizes c{s.min, s.preferred, s.flexible, control && s.controlled};
    // A child that is not sized by the group counts with its current size as both minimum and
    // preferred, so it never shrinks.
    if (!c.sized) {
        // Placed only: it takes the room it has.
        c.min = c.preferred = child.rect().size()[axis];
        c.flexible = 0;
    }
    // This also reaches children that are only placed: they get a larger slot to be aligned in,
    // not a larger size.
    if (expand)
        c.flexible = std::max(c.flexible, 1.0f);
    return c;
}

void HorizontalOrVerticalLayoutGroup::CalculateLayout(int axis) {
    // True for a column's width and a row's height, the axis on which children do not follow one
    // another.
    const bool across = m_vertical != (axis == 1);
    const float pad = paddingTotal(axis);
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    for (const RectTransform* child : m_children) {
        const ChildSizes c = SizesOf(*child, axis);
        if (across) {
            // Across the group the largest child decides; along it the sizes add up.
            totalMin = std::max(c.min + pad, totalMin);
            totalPreferred = std::max(c.preferred + pad, totalPreferred);
            totalFlexible = std::max(c.flexible, totalFlexible);
        } else {
            totalMin += c.min + spacing;
            totalPreferred += c.preferred + spacing;
            totalFlexible += c.flexible;
        }
    }
    // The loop added a gap after every child, and the last one has none: three children of 50 with
    // spacing 10 come to 180, less 10.
    if (!across && !m_children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    SetTotals(axis, totalMin, totalPreferred, totalFlexible);
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    const float size = ownSize(axis);
    const bool across = m_vertical != (axis == 1);
    const size_t n = m_children.size();
    if (across) {
        const float inner = size - paddingTotal(axis);
        for (RectTransform* child : m_children) {
            const ChildSizes c = SizesOf(*child, axis);
            // The child fills the inner room but never goes below its minimum, even if it then
            // overflows. An inflexible child stops at its preferred size: with 200 inside and 120
            // preferred it gets 120.
            const float room = std::clamp(inner, c.min, c.flexible > 0 ? std::max(size, c.min) : c.preferred);
            const float start = StartOffset(axis, room);
            if (c.sized)
                SetChildAlongAxis(*child, axis, start, room);
            else
                SetChildAlongAxis(*child, axis, start + (room - c.preferred) * AlignmentOnAxis(axis), -1);
        }
        return;
    }
    float pos = paddingStart(axis);
    float flexibleShare = 0;
    const float surplus = size - totalPreferred(axis);
    if (surplus > 0) {
        if (totalFlexible(axis) <= 0)
            pos = StartOffset(axis, totalPreferred(axis) - paddingTotal(axis));
        else
            flexibleShare = surplus / totalFlexible(axis);
    }
    // Between every child's minimum and its preferred size, by how much room there is.
    float toPreferred = 0;
    // Equal totals would divide by zero. With a minimum of 100, a preferred size of 200 and 150 to
    // fill, each child goes halfway.
    if (totalMin(axis) != totalPreferred(axis))
        toPreferred = Mathf::Clamp01((size - totalMin(axis)) / (totalPreferred(axis) - totalMin(axis)));
    // Rows run left to right and columns top to bottom, as SetChildAlongAxis counts.
    for (size_t k = 0; k < n; ++k) {
        RectTransform* child = m_children[reverseArrangement ? n - 1 - k : k];
        const ChildSizes c = SizesOf(*child, axis);
        const float childSize = Mathf::Lerp(c.min, c.preferred, toPreferred) + c.flexible * flexibleShare;
        if (c.sized)
            SetChildAlongAxis(*child, axis, pos, childSize);
        else
            SetChildAlongAxis(*child, axis, pos + (childSize - c.preferred) * AlignmentOnAxis(axis), -1);
        pos += childSize + spacing;
    }
}
