/*
 * Turns a mono input into a stereo tail by running it through two separate sets of delay lines.
 * Each side sums its combs in parallel, then passes the sum through its allpasses in series. All
 * buffers start silent and keep their contents between calls.
 */
#include "tools/soundgen/Reverb.h"

#include <array>

namespace soundgen {

namespace {

// Delays in frames, uneven so that the echoes of different combs rarely coincide.
constexpr std::array<std::size_t, 8> kCombLengths{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> kAllpassLengths{556, 441, 341, 225};
constexpr std::size_t kStereoSpread = 23;

} // namespace

// Room size 0.7 gives a feedback of 0.896. Below 1.0 it stays under 0.98, so the tail dies away.
Reverb::Reverb(float roomSize, float damping_) : feedback(0.7f + 0.28f * roomSize), damping(damping_) {
    for (std::size_t length : kCombLengths) {
        combsLeft.push_back({std::vector<float>(length, 0.0f)});
        combsRight.push_back({std::vector<float>(length + kStereoSpread, 0.0f)});
    }
    for (std::size_t length : kAllpassLengths) {
        allpassLeft.push_back({std::vector<float>(length, 0.0f)});
        allpassRight.push_back({std::vector<float>(length + kStereoSpread, 0.0f)});
    }
}

float Reverb::ProcessSide(float in, std::vector<Comb>& combs, std::vector<Allpass>& allpasses) {
    float sum = 0.0f;
    for (Comb& c : combs) {
        const float out = c.buffer[c.index];
        // A low-pass inside the loop, so highs fade faster with every pass. Damping 0 leaves the
        // echo unfiltered.
        c.store = out * (1.0f - damping) + c.store * damping;
        c.buffer[c.index] = in + c.store * feedback;
        c.index = c.index + 1 == c.buffer.size() ? 0 : c.index + 1;
        sum += out;
    }
    for (Allpass& a : allpasses) {
        const float delayed = a.buffer[a.index];
        a.buffer[a.index] = sum + delayed * 0.5f;
        a.index = a.index + 1 == a.buffer.size() ? 0 : a.index + 1;
        // Subtracting the input smears the echoes in time.
        sum = delayed - sum;
    }
    return sum;
}

void Reverb::Process(float in, float& outLeft, float& outRight) {
    // The combs sum eight copies at near-unity gain; scale the input so the tail sits near
    // the level of the dry signal.
    const float scaled = in * 0.03f;
    outLeft = ProcessSide(scaled, combsLeft, allpassLeft);
    outRight = ProcessSide(scaled, combsRight, allpassRight);
}

} // namespace soundgen
