#pragma once

#include <cstdint>

namespace soundgen {

// A small seeded generator (splitmix64) so every build synthesizes the same bytes.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}

    std::uint64_t Next();
    // Uniform in [0, 1).
    float Uniform();
    // Uniform in [-1, 1).
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

private:
    std::uint64_t state;
};

} // namespace soundgen
