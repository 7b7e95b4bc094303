#pragma once
// Pushes a UI rectangle away from the screen's cut-outs by the safe-area insets, once, in the
// listed directions (values of AdaptDirection, applied in order; a repeated one applies twice).
// Right and top use the left and bottom insets, and the insets are screen pixels added as they
// are: phones' cut-outs are symmetric and their canvases near one pixel a unit.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <vector>

class RectTransform;
class Reflector;

enum class AdaptDirection { LEFT = 0, RIGHT = 1, TOP = 2, BUTTOM = 3 };

class AdaptSafeArea : public Component {
public:
    std::vector<int> adaptDirection;
    Ref<RectTransform> rectTransform;

    void Start() override;
    static void Reflect(Reflector& r);
};
