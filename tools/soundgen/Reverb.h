#pragma once

#include "tools/soundgen/StereoEffect.h"

#include <cstddef>
#include <vector>

namespace soundgen {

// A plate-like room: eight damped feedback combs into four allpasses per side, the right
// side's delays slightly longer for width (the classic Schroeder/Moorer layout).
class Reverb : public StereoEffect {
public:
    // roomSize in [0, 1) sets the tail length, damping in [0, 1] darkens it.
    Reverb(float roomSize, float damping);
    void Process(float in, float& outLeft, float& outRight) override;

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t index = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t index = 0;
    };

    float ProcessSide(float in, std::vector<Comb>& combs, std::vector<Allpass>& allpasses);

    float feedback;
    float damping;
    std::vector<Comb> combsLeft;
    std::vector<Comb> combsRight;
    std::vector<Allpass> allpassLeft;
    std::vector<Allpass> allpassRight;
};

} // namespace soundgen
