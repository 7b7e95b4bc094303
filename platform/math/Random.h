#pragma once
// The game's random numbers: one generator for the whole game, seeded from the clock at start
// and re-seedable (InitState) so tests and scripted runs repeat exactly.

#include <cstdint>

class Random {
public:
    Random() = delete;
    static void InitState(uint32_t seed);
    // [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // [0, 1].
    static float value();
};
