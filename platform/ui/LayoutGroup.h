#pragma once
// Base of the layout containers: a group sizes and places its direct children (those taking
// part in layout, LayoutUtility) inside its own rectangle less its padding, and works out the
// sizes it asks of its own parent from theirs, so groups nest. The UI module runs every group
// and size fitter of a canvas before it lays the canvas out: widths first, innermost groups
// first, then the same for heights, since a label's height follows the width it was given.
//
// A child placed by a group is anchored to the group's top-left corner; its pivot is kept. A
// child's position is written only when the group's answer changes, so press feedback that
// nudges a button in a row (ButtonAction) holds until the layout itself moves.

#include "platform/core/Component.h"
#include "platform/math/Vector4.h"
#include "platform/ui/Text.h"

#include <vector>

class RectTransform;
class Reflector;

class LayoutGroup : public Component {
public:
    // Inside the group's rectangle: left, right, top, bottom.
    Vector4 padding;
    // Where the children sit in the room left over (nine positions, as a text's alignment).
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Computed by the layout pass: what the group asks of its parent along an axis.
    float totalMin(int axis) const { return m_totalMin[axis]; }
    float totalPreferred(int axis) const { return m_totalPreferred[axis]; }
    float totalFlexible(int axis) const { return m_totalFlexible[axis]; }

    // The layout pass: gather the children and work out the totals along an axis, then place
    // the children along it.
    void GatherChildren();
    virtual void CalculateLayout(int axis) = 0;
    virtual void SetLayout(int axis) = 0;

    static void Reflect(Reflector& r);

protected:
    float paddingStart(int axis) const { return axis == 0 ? padding.x : padding.z; }
    float paddingTotal(int axis) const { return axis == 0 ? padding.x + padding.y : padding.z + padding.w; }
    // 0, 0.5 or 1: where the alignment puts the children along an axis (0 = left or top).
    float AlignmentOnAxis(int axis) const;
    // Where a block of children that needs `size` (without padding) starts along an axis.
    float StartOffset(int axis, float size) const;
    void SetTotals(int axis, float min, float preferred, float flexible);
    // Puts a child at `pos` from the group's left or top edge along an axis; with size >= 0
    // it also sets the child's size along that axis.
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const;
    float ownSize(int axis) const;

    std::vector<RectTransform*> m_children;

private:
    float m_totalMin[2] = {0, 0};
    float m_totalPreferred[2] = {0, 0};
    float m_totalFlexible[2] = {0, 0};
};
