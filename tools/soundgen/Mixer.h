#pragma once

#include "tools/soundgen/Clip.h"
#include "tools/soundgen/StereoEffect.h"

#include <cstddef>
#include <vector>

namespace soundgen {

// The mixing desk of a looping piece: a dry stereo bus, a bus that is ducked under the
// kick, and mono sends to a reverb and an echo. Voices wrap past the loop end.
class Mixer {
public:
    explicit Mixer(std::size_t loopFrames);

    std::size_t Frames() const { return frames; }

    // pan in [-1, 1], constant power.
    void Add(const std::vector<float>& voice, std::size_t start, float gain, float pan, float reverbSend,
             float delaySend);
    // The same onto the ducked bus.
    void AddDucked(const std::vector<float>& voice, std::size_t start, float gain, float pan,
                   float reverbSend);
    // Gain over the loop applied to the ducked bus (1 = untouched).
    void SetDuckEnvelope(std::vector<float> envelope);

    // Dry + ducked + the wet returns, each effect run as a loop.
    Clip Mix(StereoEffect& reverb, float reverbReturn, StereoEffect& delay, float delayReturn) const;

private:
    std::size_t frames;
    Clip dry;
    Clip ducked;
    Clip reverbSend;
    Clip delaySend;
    std::vector<float> duckEnvelope;
};

} // namespace soundgen
