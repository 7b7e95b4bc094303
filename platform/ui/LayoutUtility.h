#pragma once
// The sizes an object asks its layout group for along one axis (0 = width, 1 = height), in
// canvas units. Its LayoutElement speaks first (each value it sets), then its own layout group,
// then its text; an object with none of them has no say and keeps the size it has, which the
// group then neither grows nor shrinks.

class RectTransform;

struct LayoutSizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
    bool controlled = false; // false: the object keeps its size; min = preferred = its size
};

class LayoutUtility {
public:
    LayoutUtility() = delete;

    static LayoutSizes Sizes(const RectTransform& rt, int axis);
    // Left out of its parent's layout: inactive, or a LayoutElement with ignoreLayout.
    static bool IgnoresLayout(const RectTransform& rt);
};
