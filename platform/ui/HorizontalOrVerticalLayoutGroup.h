#pragma once
// A row or a column (HorizontalLayoutGroup, VerticalLayoutGroup): children one after another
// with `spacing` between them. Along the row each child gets its preferred size when there is
// room, shrinks towards its minimum when there is not, and shares what is left over by its
// flexible size; across the row it takes the room there is, up to its preferred size (all of it
// when flexible). The block is placed in the group by childAlignment. Children that have no say
// about their size (LayoutUtility) keep it and are only placed.

#include "platform/ui/LayoutGroup.h"

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    // Whether the group sets its children's sizes along each axis, or only places them.
    bool childControlWidth = true;
    bool childControlHeight = true;
    // Every child counts as flexible along that axis (takes a share of the room left over).
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    // Children from the last to the first.
    bool reverseArrangement = false;

    void CalculateLayout(int axis) override;
    void SetLayout(int axis) override;

    static void Reflect(Reflector& r);

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}

private:
    struct ChildSizes {
        float min, preferred, flexible;
        bool sized; // the group sets the child's size along the axis
    };
    ChildSizes SizesOf(const RectTransform& child, int axis) const;
    bool m_vertical;
};
