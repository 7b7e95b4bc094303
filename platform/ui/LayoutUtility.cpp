/*
 * Builds an object's size request in layers: a group or text gives the base values, a
 * LayoutElement overrides them one by one, and an object with neither falls back to its present
 * size.
 */
#include "platform/ui/LayoutUtility.h"

#include "platform/core/GameObject.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

bool LayoutUtility::IgnoresLayout(const RectTransform& rt) {
    const GameObject* go = rt.gameObject();
    if (!go->activeSelf() || go->isDestroying())
        return true;
    const auto* le = go->GetComponent<LayoutElement>();
    return le && le->enabled() && le->ignoreLayout;
}

LayoutSizes LayoutUtility::Sizes(const RectTransform& rt, int axis) {
    LayoutSizes s;
    const GameObject* go = rt.gameObject();
    const auto* group = go->GetComponent<LayoutGroup>();
    const auto* text = go->GetComponent<Text>();
    if (group && group->enabled()) {
        s.min = group->totalMin(axis);
        s.preferred = group->totalPreferred(axis);
        s.flexible = group->totalFlexible(axis);
        s.controlled = true;
    } else if (text && text->enabled()) {
        // Height is asked at the current width, so the width must be set first.
        s.preferred = axis == 0 ? text->preferredWidth() : text->preferredHeight(rt.rect().width);
        s.controlled = true;
    }
    const auto* le = go->GetComponent<LayoutElement>();
    if (le && le->enabled()) {
        // Negative means unset, while zero is a real request that replaces the group's or text's
        // value.
        if (le->min(axis) >= 0)
            s.min = le->min(axis);
        if (le->preferred(axis) >= 0)
            s.preferred = le->preferred(axis);
        if (le->flexible(axis) >= 0)
            s.flexible = le->flexible(axis);
        s.controlled =
            s.controlled || le->min(axis) >= 0 || le->preferred(axis) >= 0 || le->flexible(axis) >= 0;
    }
    // An uncontrolled object 120 wide yields min and preferred 120, flexible 0.
    if (!s.controlled) {
        s.min = s.preferred = rt.rect().size()[axis];
        s.flexible = 0;
    }
    // A min of 80 with a preferred of 50 gives 80.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}
