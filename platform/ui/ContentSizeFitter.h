#pragma once
// Sizes its own rectangle to what its content asks for along each axis (its layout group's
// totals or its text, LayoutUtility): a panel that grows with its rows, a badge with its
// number. Its anchors stay; with stretched anchors the size delta takes the difference.

#include "platform/core/Component.h"

class Reflector;

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter final : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayout(int axis);

    static void Reflect(Reflector& r);
};
