#pragma once

#include "tools/soundgen/StereoEffect.h"
#include "tools/soundgen/Svf.h"

#include <cstddef>
#include <vector>

namespace soundgen {

// An echo that bounces left, right, left..., each repeat a little darker.
class PingPongDelay : public StereoEffect {
public:
    PingPongDelay(std::size_t delayFrames, float feedback, float toneHz);
    void Process(float in, float& outLeft, float& outRight) override;

private:
    std::vector<float> left;
    std::vector<float> right;
    std::size_t index = 0;
    float feedback;
    Svf tone;
};

} // namespace soundgen
