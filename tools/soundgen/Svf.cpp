/*
 * Turns a cutoff and Q into coefficients, then filters one sample a call through two integrator
 * states that Set leaves untouched, so the cutoff can move mid-signal.
 */
#include "tools/soundgen/Svf.h"

#include "tools/soundgen/Clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

void Svf::Set(float cutoffHz, float q) {
    // tan grows without bound towards half the sample rate, so the cutoff is held just below it.
    const float nyquistSafe = 0.49f * Clip::kSampleRate;
    const float fc = std::clamp(cutoffHz, 10.0f, nyquistSafe);
    const float g = std::tan(std::numbers::pi_v<float> * fc / Clip::kSampleRate);
    k = 1.0f / std::max(q, 0.05f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

Svf::Output Svf::Process(float x) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    return {v2, v1, x - k * v1 - v2};
}

} // namespace soundgen
