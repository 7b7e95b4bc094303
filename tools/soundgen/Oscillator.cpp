/*
 * Produces one sample per call from a phase kept in [0, 1), with the jumps of the saw and pulse
 * smoothed by PolyBlep.
 */
#include "tools/soundgen/Oscillator.h"

#include "tools/soundgen/Clip.h"

#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

// Residual that rounds the step of a naive waveform at phase t (dt: phase step per sample).
double PolyBlep(double t, double dt) {
    // Just after the step. At t = 0 this gives -1, so Saw returns 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // The last sample before the phase wraps.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

// Returns the phase before the step, so the start phase is heard first.
double Oscillator::Advance(double hz) {
    const double current = phase;
    phase += hz / Clip::kSampleRate;
    phase -= std::floor(phase);
    return current;
}

float Oscillator::Sine(double hz) {
    return static_cast<float>(std::sin(2.0 * std::numbers::pi * Advance(hz)));
}

float Oscillator::Saw(double hz) {
    const double dt = hz / Clip::kSampleRate;
    const double t = Advance(hz);
    return static_cast<float>(2.0 * t - 1.0 - PolyBlep(t, dt));
}

float Oscillator::Pulse(double hz, double width) {
    const double dt = hz / Clip::kSampleRate;
    const double t = Advance(hz);
    double v = t < width ? 1.0 : -1.0;
    v += PolyBlep(t, dt);
    // Moves the falling edge to phase 0 for PolyBlep: t 0.2 with width 0.5 becomes 0.7.
    double shifted = t - width;
    shifted -= std::floor(shifted);
    v -= PolyBlep(shifted, dt);
    return static_cast<float>(v);
}

} // namespace soundgen
