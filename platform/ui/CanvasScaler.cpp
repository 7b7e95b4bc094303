/*
 * Computes a canvas's scale factor, either fixed or from how the screen compares with a reference
 * resolution.
 */
#include "platform/ui/CanvasScaler.h"

#include "platform/core/Reflector.h"

#include <cmath>

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return scaleFactor;
    // Keeps the divisions and logarithms below finite.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1.0f;
    const float logWidth = std::log2(screenWidth / referenceResolution.x);
    const float logHeight = std::log2(screenHeight / referenceResolution.y);
    const float match = Mathf::Clamp01(matchWidthOrHeight);
    // Blending logarithms treats doubling and halving evenly. Twice the reference width at half
    // its height, with match 0.5, gives 1 + (-1 - 1) * 0.5 = 0, so the factor is 1.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::Reflect(Reflector& r) {
    r.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    r.Field("referenceResolution", &CanvasScaler::referenceResolution);
    r.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    r.Field("scaleFactor", &CanvasScaler::scaleFactor);
}
