#pragma once
// Sizes a canvas for the screen: with ScaleWithScreenSize the canvas keeps the reference
// resolution's proportions, blending between matching the width (0) and the height (1) on a
// logarithmic scale, so a 0.5 match treats a screen twice as wide and half as high as unchanged.

#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler final : public Component {
public:
    // Our screens are all laid out for 1920 x 1080, so scaling with the screen is the default.
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.0f;
    // Used by ConstantPixelSize.
    float scaleFactor = 1.0f;

    float ComputeScaleFactor(float screenWidth, float screenHeight) const;

    static void Reflect(Reflector& r);
};
