/*
 * Finds the first key at or after t and blends from the key before it, with missing times filled
 * in by KeyTime.
 */
#include "platform/math/Gradient.h"

#include <cstddef>

namespace {
float KeyTime(const Gradient& g, size_t i) {
    if (i < g.times.size())
        return g.times[i];
    // Three colours without times sit at 0, 0.5 and 1; a lone colour sits at 0.
    return g.colors.size() > 1 ? static_cast<float>(i) / static_cast<float>(g.colors.size() - 1) : 0.0f;
}
} // namespace

Color Gradient::Evaluate(float t) const {
    if (colors.empty())
        return Color::white;
    if (t <= KeyTime(*this, 0))
        return colors.front();
    for (size_t i = 1; i < colors.size(); ++i) {
        const float t1 = KeyTime(*this, i);
        if (t <= t1) {
            const float t0 = KeyTime(*this, i - 1);
            return t1 > t0 ? Color::LerpUnclamped(colors[i - 1], colors[i], (t - t0) / (t1 - t0)) : colors[i];
        }
    }
    return colors.back();
}
