/*
 * Sums voices into two stereo buses and two mono sends, all one loop long, then folds them into
 * one stereo clip. The duck envelope starts at 1 throughout and is applied only in Mix, so it can
 * be set before or after the voices are added. Mix leaves the buses as they are but runs the
 * effects passed to it.
 */
#include "tools/soundgen/Mixer.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace soundgen {

namespace {

// Pan 0 gives an angle of pi/4, whose cosine times the square root of 2 is 1, so a centred voice
// keeps its gain. Pan -1 gives 1.41 times the gain on the left and nothing on the right.
void PanGains(float pan, float gain, float& left, float& right) {
    const float angle = (pan + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    left = std::cos(angle) * gain * std::numbers::sqrt2_v<float>;
    right = std::sin(angle) * gain * std::numbers::sqrt2_v<float>;
}

} // namespace

Mixer::Mixer(std::size_t loopFrames)
    : frames(loopFrames), dry(2, loopFrames), ducked(2, loopFrames), reverbSend(1, loopFrames),
      delaySend(1, loopFrames), duckEnvelope(loopFrames, 1.0f) {}

void Mixer::Add(const std::vector<float>& voice, std::size_t start, float gain, float pan, float reverb,
                float delay) {
    float left = 0.0f;
    float right = 0.0f;
    PanGains(pan, gain, left, right);
    dry.AddVoice(voice, start, left, right, true);
    // The send takes the gain without the pan, so the effect is fed in mono.
    if (reverb > 0.0f) {
        reverbSend.AddVoice(voice, start, gain * reverb, 0.0f, true);
    }
    if (delay > 0.0f) {
        delaySend.AddVoice(voice, start, gain * delay, 0.0f, true);
    }
}

void Mixer::AddDucked(const std::vector<float>& voice, std::size_t start, float gain, float pan,
                      float reverb) {
    float left = 0.0f;
    float right = 0.0f;
    PanGains(pan, gain, left, right);
    ducked.AddVoice(voice, start, left, right, true);
    if (reverb > 0.0f) {
        reverbSend.AddVoice(voice, start, gain * reverb, 0.0f, true);
    }
}

void Mixer::SetDuckEnvelope(std::vector<float> envelope) {
    // An envelope of another length is dropped and the old one stays, because Mix reads one value
    // per frame.
    if (envelope.size() == frames) {
        duckEnvelope = std::move(envelope);
    }
}

Clip Mixer::Mix(StereoEffect& reverb, float reverbReturn, StereoEffect& delay, float delayReturn) const {
    Clip out(2, frames);
    const Clip reverbWet = reverb.RenderLoop(reverbSend.Samples());
    const Clip delayWet = delay.RenderLoop(delaySend.Samples());
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            out.At(i, c) = dry.At(i, c) + ducked.At(i, c) * duckEnvelope[i] +
                           reverbWet.At(i, c) * reverbReturn + delayWet.At(i, c) * delayReturn;
        }
    }
    return out;
}

} // namespace soundgen
