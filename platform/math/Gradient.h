#pragma once
// A colour that changes along 0..1: keys of colour at times, blended linearly between them and
// held flat before the first and after the last. No keys: white.

#include "platform/math/Color.h"

#include <vector>

class Gradient {
public:
    // Parallel lists; times ascending in 0..1. A missing time spreads the keys evenly.
    std::vector<Color> colors;
    std::vector<float> times;

    bool empty() const { return colors.empty(); }
    Color Evaluate(float t) const;
};
