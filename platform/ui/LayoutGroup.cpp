/*
 * Holds what the layout containers share: collecting the children, turning padding and alignment
 * into offsets, and writing a position into a child's RectTransform. GatherChildren has to run
 * before a group's CalculateLayout and SetLayout, which work from m_children, and again when the
 * children change, since the list keeps plain pointers.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

void LayoutGroup::Reflect(Reflector& r) {
    r.Field("padding", &LayoutGroup::padding);
    r.Field("childAlignment", &LayoutGroup::childAlignment);
}

void LayoutGroup::GatherChildren() {
    m_children.clear();
    for (Transform* t : transform()->children())
        if (auto* rt = t->gameObject()->GetComponent<RectTransform>();
            rt && !LayoutUtility::IgnoresLayout(*rt))
            m_children.push_back(rt);
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment);
    // The alignment value is read as a cell of a 3 by 3 table: 5 gives 1 across and 0.5 down.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::ownSize(int axis) const {
    const auto* rt = GetComponent<RectTransform>();
    return rt ? rt->rect().size()[axis] : 0.0f;
}

float LayoutGroup::StartOffset(int axis, float size) const {
    // Negative when the block is too large; centred, it then overflows both sides equally.
    const float surplus = ownSize(axis) - (size + paddingTotal(axis));
    return paddingStart(axis) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) {
    m_totalMin[axis] = min;
    // Keeps the preferred size from falling below the minimum, which SetLayout's blending between
    // them counts on.
    m_totalPreferred[axis] = std::max(min, preferred);
    m_totalFlexible[axis] = flexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const {
    // Whole units, so a row of labels does not shimmer between two pixels.
    pos = std::round(pos);
    if (size >= 0)
        size = std::round(size);
    Vector2 anchorMin = child.anchorMin, anchorMax = child.anchorMax;
    anchorMin[axis] = anchorMax[axis] = axis == 0 ? 0.0f : 1.0f;
    // Read before the anchors change below, since the rect may depend on them.
    const float childSize = size >= 0 ? size : child.rect().size()[axis];
    Vector2 sizeDelta = child.sizeDelta;
    if (size >= 0)
        sizeDelta[axis] = size;
    // Positions count down from the top while y points up, hence the signs. At pos 20, size 100
    // and a central pivot this gives 70 across and -70 down.
    const float anchored =
        axis == 0 ? pos + childSize * child.pivot.x : -pos - childSize * (1 - child.pivot.y);
    const bool moved =
        !(anchorMin == child.anchorMin) || !(anchorMax == child.anchorMax) || !(sizeDelta == child.sizeDelta);
    child.anchorMin = anchorMin;
    child.anchorMax = anchorMax;
    child.sizeDelta = sizeDelta;
    // The position only when the group's answer changed: see the header.
    RectTransform::LayoutPlacement& placed = child.layoutPlacement;
    // Compared with the group's last answer, not with the child's present position, so a nudge
    // from elsewhere is not undone.
    if (moved || !placed.valid[axis] || std::fabs(placed.position[axis] - anchored) > 0.01f) {
        child.anchoredPosition[axis] = anchored;
        placed.position[axis] = anchored;
        placed.valid[axis] = true;
    }
}
