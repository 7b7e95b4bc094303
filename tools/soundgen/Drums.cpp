/*
 * Renders each drum hit sample by sample from sines or pulses, filtered noise and exponential
 * decays, scales it by velocity and fades its last samples to zero. Oscillator and filter state is
 * local to a call, so hits do not affect each other through it. The random generator belongs to
 * the caller and advances with every frame, so the order in which hits are rendered changes their
 * noise.
 */
#include "tools/soundgen/Drums.h"

#include "tools/soundgen/Clip.h"
#include "tools/soundgen/Oscillator.h"
#include "tools/soundgen/Svf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace soundgen {

namespace {

constexpr float kRate = static_cast<float>(Clip::kSampleRate);

// Rounds down to whole frames. The length must not be negative, because converting a negative
// float to an unsigned size is undefined.
std::size_t FramesFor(float seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// Short raised-cosine fade at the very end so a cut hit never clicks.
void FadeTail(std::vector<float>& v) {
    // 256 frames are about 5.8 ms; a shorter buffer is faded over its whole length. Counting runs
    // backwards from the end: i = 0 multiplies the last sample by 0, i = 128 multiplies by 0.5.
    const std::size_t n = std::min<std::size_t>(v.size(), 256);
    for (std::size_t i = 0; i < n; ++i) {
        v[v.size() - 1 - i] *= 0.5f - 0.5f * std::cos(3.14159265f * i / n);
    }
}

} // namespace

// The decay must be positive, as it is both a divisor and part of the length. A decay of 0.3 gives
// 0.8 s, where the body is still at about 7% of its level, so the final fade matters.
std::vector<float> Drums::Kick(float velocity, float decay, Random& random) {
    std::vector<float> out(FramesFor(decay * 2.5f + 0.05f));
    double phase = 0.0;
    Svf clickFilter(3000.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        // Starts at 466 Hz and settles towards 46 Hz; the 300 Hz term is gone within some 20 ms
        // and gives the beater its snap.
        const float hz = 46.0f + 120.0f * std::exp(-t / 0.03f) + 300.0f * std::exp(-t / 0.004f);
        // Phase is summed in cycles because the pitch changes every frame; computing sin(hz * t)
        // directly would bend the sweep. A double keeps the long sum accurate.
        phase += hz / kRate;
        const float body = static_cast<float>(std::sin(2.0 * 3.14159265358979 * phase));
        const float amp = std::min(t / 0.001f, 1.0f) * std::exp(-t / decay);
        const float click = clickFilter.Low(random.Bipolar()) * std::exp(-t / 0.004f) * 0.6f;
        // tanh comes before velocity, so the drive is the same for soft and loud hits and the peak
        // stays below velocity.
        out[i] = std::tanh(1.5f * body * amp + click) * velocity;
    }
    FadeTail(out);
    return out;
}

std::vector<float> Drums::Snare(float velocity, Random& random) {
    std::vector<float> out(FramesFor(0.35f));
    Oscillator low;
    Oscillator high;
    Svf band(3200.0f, 0.6f);
    Svf air(7000.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        const float attack = std::min(t / 0.0008f, 1.0f);
        const float body =
            (low.Sine(180.0f + 40.0f * std::exp(-t / 0.01f)) * 0.6f + high.Sine(330.0f) * 0.3f) *
            std::exp(-t / 0.045f);
        // One draw feeds both filters, so the two bands are parts of the same noise; the upper one
        // dies sooner and the hit darkens as it fades.
        const float n = random.Bipolar();
        const float noise =
            band.Band(n) * 1.4f * std::exp(-t / 0.11f) + air.High(n) * 0.3f * std::exp(-t / 0.06f);
        out[i] = (body + noise) * attack * velocity;
    }
    FadeTail(out);
    return out;
}

std::vector<float> Drums::Clap(float velocity, Random& random) {
    std::vector<float> out(FramesFor(0.4f));
    Svf band(1300.0f, 1.1f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        float env = std::exp(-t / 0.12f) * 0.6f;
        for (int burst = 0; burst < 3; ++burst) {
            // Bursts begin at 0, 11 and 22 ms. The test below keeps a burst silent before its
            // time, when the negative tb would make its exponential grow instead of decay.
            const float tb = t - burst * 0.011f;
            if (tb >= 0.0f) {
                env += std::exp(-tb / 0.006f) * std::min(tb / 0.0005f, 1.0f);
            }
        }
        out[i] = band.Band(random.Bipolar()) * env * 1.8f * velocity;
    }
    FadeTail(out);
    return out;
}

std::vector<float> Drums::HiHat(float velocity, float decay, Random& random) {
    // Six detuned squares make the metallic ring of a cymbal pair.
    const std::array<float, 6> ratios{205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
    std::array<Oscillator, 6> osc;
    // Four decay times bring the envelope down to about 2%, so open and closed hats both end near
    // silence.
    std::vector<float> out(FramesFor(decay * 4.0f + 0.01f));
    Svf band(9500.0f, 1.2f);
    Svf high(7000.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        float metal = 0.0f;
        for (std::size_t k = 0; k < osc.size(); ++k) {
            // Despite the array's name these are base frequencies in Hz; scaled by 1.7 they run
            // from about 349 to 1360 Hz, and the band-pass then keeps mostly their upper
            // harmonics.
            metal += osc[k].Pulse(ratios[k] * 1.7f);
        }
        const float v = band.Band(metal * 0.15f) + high.High(random.Bipolar()) * 0.5f;
        const float env = std::min(t / 0.0005f, 1.0f) * std::exp(-t / decay);
        out[i] = v * env * velocity;
    }
    FadeTail(out);
    return out;
}

std::vector<float> Drums::Rim(float velocity, Random& random) {
    std::vector<float> out(FramesFor(0.08f));
    Oscillator a;
    Oscillator b;
    Svf band(2500.0f, 2.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        const float tone = a.Sine(1650.0f) * 0.5f + b.Sine(820.0f) * 0.4f;
        const float click = band.Band(random.Bipolar()) * std::exp(-t / 0.003f);
        // The 0.4 ms ramp covers both tone and click, so the hit starts from zero.
        out[i] = (tone * std::exp(-t / 0.012f) + click) * std::min(t / 0.0004f, 1.0f) * velocity;
    }
    FadeTail(out);
    return out;
}

std::vector<float> Drums::Crash(float velocity, Random& random) {
    std::vector<float> out(FramesFor(2.6f));
    Svf high(4500.0f, 0.6f);
    Svf shimmer(8000.0f, 2.0f);
    std::array<Oscillator, 4> osc;
    const std::array<float, 4> ratios{431.0f, 627.0f, 873.0f, 1211.0f};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        float metal = 0.0f;
        for (std::size_t k = 0; k < osc.size(); ++k) {
            metal += osc[k].Pulse(ratios[k] * 2.3f);
        }
        const float v = high.High(random.Bipolar()) + shimmer.Band(metal * 0.2f);
        // The two decays add up to 1 at the start. After 0.4 s the fast part is almost gone and
        // the slow one holds about 0.34, giving a sharp strike followed by a long wash.
        const float env =
            std::min(t / 0.002f, 1.0f) * (0.6f * std::exp(-t / 0.7f) + 0.4f * std::exp(-t / 0.08f));
        out[i] = v * env * 0.6f * velocity;
    }
    FadeTail(out);
    return out;
}

std::vector<float> Drums::Tom(float hz, float velocity, Random& random) {
    std::vector<float> out(FramesFor(0.45f));
    double phase = 0.0;
    Svf noiseFilter(1200.0f, 0.8f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        // The pitch starts at one and a half times hz and falls to it: 100 Hz begins at 150.
        phase += hz * (1.0f + 0.5f * std::exp(-t / 0.03f)) / kRate;
        const float body = static_cast<float>(std::sin(2.0 * 3.14159265358979 * phase));
        const float noise = noiseFilter.Low(random.Bipolar()) * std::exp(-t / 0.02f) * 0.5f;
        out[i] = (body * std::exp(-t / 0.16f) + noise) * std::min(t / 0.001f, 1.0f) * velocity;
    }
    FadeTail(out);
    return out;
}

} // namespace soundgen
