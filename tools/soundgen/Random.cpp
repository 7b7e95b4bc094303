#include "tools/soundgen/Random.h"

namespace soundgen {

std::uint64_t Random::Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Random::Uniform() {
    // 24 random bits map exactly onto a float mantissa.
    return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f);
}

} // namespace soundgen
