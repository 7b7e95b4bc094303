#pragma once

#include "tools/soundgen/Clip.h"

#include <vector>

namespace soundgen {

// A mono-in, stereo-out effect with memory (reverb, echo).
class StereoEffect {
public:
    virtual ~StereoEffect() = default;
    virtual void Process(float in, float& outLeft, float& outRight) = 0;

    // The wet output of a looping input: the loop is fed twice and the second pass kept, so
    // the effect's memory at frame 0 is what the end of the loop left in it and the seam is
    // continuous.
    Clip RenderLoop(const std::vector<float>& input);
    // The wet output of a one-shot input, `tailFrames` longer than it.
    Clip RenderOneShot(const std::vector<float>& input, std::size_t tailFrames);
};

} // namespace soundgen
