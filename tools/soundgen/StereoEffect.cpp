/*
 * Both renderers drive the subclass's Process one frame at a time and in order, since each call
 * advances the effect's memory. Nothing here clears that memory, so a reused object starts from
 * what its last render left.
 */
#include "tools/soundgen/StereoEffect.h"

namespace soundgen {

Clip StereoEffect::RenderLoop(const std::vector<float>& input) {
    const std::size_t frames = input.size();
    Clip out(2, frames);
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        Process(input[i], left, right);
    }
    for (std::size_t i = 0; i < frames; ++i) {
        Process(input[i], left, right);
        out.At(i, 0) = left;
        out.At(i, 1) = right;
    }
    return out;
}

Clip StereoEffect::RenderOneShot(const std::vector<float>& input, std::size_t tailFrames) {
    Clip out(2, input.size() + tailFrames);
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        // Past the input's end silence goes in and only the effect's memory sounds: 100 input
        // frames and a tail of 50 give 150.
        Process(i < input.size() ? input[i] : 0.0f, left, right);
        out.At(i, 0) = left;
        out.At(i, 1) = right;
    }
    return out;
}

} // namespace soundgen
