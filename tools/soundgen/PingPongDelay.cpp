/*
 * Feeds the input to the left line only and crosses each line's output into the other.
 */
#include "tools/soundgen/PingPongDelay.h"

namespace soundgen {

PingPongDelay::PingPongDelay(std::size_t delayFrames, float feedback_, float toneHz)
    : left(delayFrames, 0.0f), right(delayFrames, 0.0f), feedback(feedback_), tone(toneHz, 0.7f) {}

void PingPongDelay::Process(float in, float& outLeft, float& outRight) {
    // Both old values are read before being overwritten, giving a delay of the full line length.
    outLeft = left[index];
    outRight = right[index];
    left[index] = in + tone.Low(outRight) * feedback;
    right[index] = outLeft * feedback;
    index = index + 1 == left.size() ? 0 : index + 1;
}

} // namespace soundgen
