/*
 * Synthesises single notes, sample by sample, into a new vector of floats. A renderer sizes its
 * buffer with FramesFor, advances its oscillators or phase counters frame by frame, colours the
 * tone with a filter, a tanh curve or frequency modulation where the voice has one, and multiplies
 * in Envelope and velocity. Oscillators and filters are local to a call, so notes share no state;
 * only Pad draws on something outside, the caller's Random. Bell stands apart: it adds its
 * partials one after another and fits its fade inside the given length instead of appending a
 * release.
 */
#include "tools/soundgen/Instruments.h"

#include "tools/soundgen/Clip.h"
#include "tools/soundgen/Oscillator.h"
#include "tools/soundgen/Svf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace soundgen {

namespace {

constexpr float kRate = static_cast<float>(Clip::kSampleRate);

// Negative lengths count as zero, and the extra frame keeps the buffer from ever being empty.
std::size_t FramesFor(float seconds) {
    return static_cast<std::size_t>(std::max(seconds, 0.0f) * kRate) + 1;
}

} // namespace

// The decay starts from 1 at t == attack, so it joins the ramp without a step. With SoftLead's
// 0.03 s attack, 0.6 s decay and 0.75 sustain, the level at 0.63 s is 0.75 + 0.25 * 0.37, about
// 0.84.
float Instruments::Envelope(float t, float hold, float attack, float decayTau, float sustain, float release) {
    float level = 0.0f;
    if (t < attack) {
        level = t / attack;
    } else {
        level = sustain + (1.0f - sustain) * std::exp(-(t - attack) / decayTau);
    }
    // The release scales whatever level the note has reached, even in mid-attack, so letting go
    // early causes no jump. The factor is 0.5 halfway through and 0 from u = 1 on.
    if (t > hold) {
        const float u = (t - hold) / release;
        level *= u >= 1.0f ? 0.0f : 0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * u);
    }
    return level;
}

std::vector<float> Instruments::Pad(float hz, float seconds, float velocity, float cutoffHz, Random& random) {
    const float release = 0.9f;
    std::vector<float> out(FramesFor(seconds + release));
    // At 440 Hz the outer saws sit about 1.76 Hz below and 1.80 Hz above the middle one; the
    // unequal gaps keep the two beats from running in step.
    const std::array<float, 3> detune{0.9960f, 1.0f, 1.0041f};
    // Random start phases make repeated notes differ. Each call takes three values from the shared
    // generator, so adding or moving a Pad call changes what later users of it draw.
    std::array<Oscillator, 3> osc{Oscillator(random.Uniform()), Oscillator(random.Uniform()),
                                  Oscillator(random.Uniform())};
    Svf filter(cutoffHz, 0.8f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        float v = 0.0f;
        for (std::size_t k = 0; k < osc.size(); ++k) {
            v += osc[k].Saw(hz * detune[k]);
        }
        const float env = Envelope(t, seconds, 0.35f, 1.5f, 0.8f, release);
        out[i] = filter.Low(v * 0.33f) * env * velocity;
    }
    return out;
}

std::vector<float> Instruments::SoftLead(float hz, float seconds, float velocity) {
    const float release = 0.18f;
    std::vector<float> out(FramesFor(seconds + release));
    Oscillator vibrato;
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        // Vibrato creeps in after the note has settled, as a player would do it.
        const float depth = 0.004f * std::clamp((t - 0.25f) / 0.3f, 0.0f, 1.0f);
        const double f = hz * (1.0f + depth * vibrato.Sine(5.2));
        // The pitch moves with the vibrato, so phase is summed step by step; computing it as f * t
        // would make it jump. Wrapping at 1 is inaudible because the harmonics below are whole
        // multiples of w.
        phase += f / kRate;
        phase -= std::floor(phase);
        const double w = 2.0 * std::numbers::pi * phase;
        const float v = static_cast<float>(std::sin(w) + 0.30 * std::sin(2.0 * w) + 0.12 * std::sin(3.0 * w) +
                                           0.05 * std::sin(4.0 * w));
        const float env = Envelope(t, seconds, 0.03f, 0.6f, 0.75f, release);
        // The harmonic gains add up to 1.47, so 0.7 holds the sum near 1 even if all of them
        // peaked together.
        out[i] = v * 0.7f * env * velocity;
    }
    return out;
}

std::vector<float> Instruments::EPiano(float hz, float seconds, float velocity) {
    const float release = 0.25f;
    std::vector<float> out(FramesFor(seconds + release));
    double carrier = 0.0;
    double modulator = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        // Velocity sets brightness as well as loudness: at velocity 1 the index falls from 2.1 to
        // about 0.96 after 0.35 s and on toward 0.3.
        const float index = 0.3f + 1.8f * velocity * std::exp(-t / 0.35f);
        // Modulator and carrier run at the same frequency, which puts the FM sidebands on whole
        // multiples of hz and keeps the tone in tune.
        modulator += hz / kRate;
        modulator -= std::floor(modulator);
        const double m = std::sin(2.0 * std::numbers::pi * modulator);
        carrier += hz / kRate;
        carrier -= std::floor(carrier);
        const float v = static_cast<float>(std::sin(2.0 * std::numbers::pi * carrier + index * m));
        const float env = Envelope(t, seconds, 0.003f, 1.1f, 0.0f, release);
        out[i] = v * env * velocity;
    }
    return out;
}

std::vector<float> Instruments::RoundBass(float hz, float seconds, float velocity) {
    const float release = 0.08f;
    std::vector<float> out(FramesFor(seconds + release));
    Oscillator osc;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        const float s = osc.Sine(hz);
        const float env = Envelope(t, seconds, 0.006f, 0.9f, 0.55f, release);
        // The curve comes before the envelope, so the added harmonics stay the same while the note
        // fades instead of thinning out with the level.
        out[i] = std::tanh(1.6f * s) * 0.8f * env * velocity;
    }
    return out;
}

std::vector<float> Instruments::SynthBass(float hz, float seconds, float velocity) {
    const float release = 0.05f;
    std::vector<float> out(FramesFor(seconds + release));
    Oscillator saw;
    Oscillator sub;
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        // The cutoff is refreshed only every 16 frames to save work. Frame 0 is included, so the
        // default-built filter is tuned before its first sample. For a 55 Hz note at velocity 1
        // the cutoff starts near 2280 Hz and drops toward 82.5 Hz.
        if (i % 16 == 0) {
            filter.Set(hz * 1.5f + 2200.0f * velocity * std::exp(-t / 0.07f), 1.6f);
        }
        const float v = saw.Saw(hz) * 0.6f + sub.Sine(hz * 0.5f) * 0.5f;
        const float env = Envelope(t, seconds, 0.003f, 0.25f, 0.7f, release);
        out[i] = filter.Low(v) * env * velocity;
    }
    return out;
}

std::vector<float> Instruments::PulseLead(float hz, float seconds, float velocity) {
    const float release = 0.12f;
    std::vector<float> out(FramesFor(seconds + release));
    Oscillator a;
    Oscillator b(0.37);
    Oscillator vibrato;
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        if (i % 16 == 0) {
            // This sweep ignores pitch: it starts at 4400 Hz and falls toward 1800 Hz.
            filter.Set(1800.0f + 2600.0f * std::exp(-t / 0.12f), 0.9f);
        }
        const float depth = 0.005f * std::clamp((t - 0.18f) / 0.2f, 0.0f, 1.0f);
        const float f = hz * (1.0f + depth * vibrato.Sine(5.8));
        // Both oscillators follow the same vibrato, so their detune ratio holds while the pitch
        // moves.
        const float v = a.Pulse(f, 0.5) * 0.5f + b.Saw(f * 1.006f) * 0.35f;
        const float env = Envelope(t, seconds, 0.004f, 0.3f, 0.7f, release);
        out[i] = filter.Low(v) * env * velocity;
    }
    return out;
}

std::vector<float> Instruments::Pluck(float hz, float seconds, float velocity) {
    const float release = 0.05f;
    std::vector<float> out(FramesFor(seconds + release));
    Oscillator osc;
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        if (i % 16 == 0) {
            filter.Set(hz * 2.0f + 3500.0f * std::exp(-t / 0.05f), 1.2f);
        }
        // With a sustain of 0 the note dies away however long it is held; after 0.36 s about 5 %
        // is left.
        const float env = Envelope(t, seconds, 0.002f, 0.12f, 0.0f, release);
        out[i] = filter.Low(osc.Pulse(hz, 0.3)) * env * velocity * 0.6f;
    }
    return out;
}

std::vector<float> Instruments::Brass(float hz, float seconds, float velocity) {
    const float release = 0.2f;
    std::vector<float> out(FramesFor(seconds + release));
    std::array<Oscillator, 3> osc{Oscillator(0.0), Oscillator(0.31), Oscillator(0.67)};
    const std::array<float, 3> detune{0.997f, 1.0f, 1.003f};
    Oscillator vibrato;
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = i / kRate;
        if (i % 16 == 0) {
            // Brass brightens as the player blows into the note, then settles.
            const float swell = std::clamp(t / 0.06f, 0.0f, 1.0f);
            // The cutoff is a multiple of hz, so low and high notes are equally bright. It rises
            // from 1.5 times the pitch to about 5.2 times at 0.06 s, then sinks toward 3.9 times.
            filter.Set(hz * (1.5f + 4.0f * swell * (0.6f + 0.4f * std::exp(-t / 0.3f))), 0.8f);
        }
        const float depth = 0.004f * std::clamp((t - 0.3f) / 0.3f, 0.0f, 1.0f);
        const float f = hz * (1.0f + depth * vibrato.Sine(5.5));
        float v = 0.0f;
        for (std::size_t k = 0; k < osc.size(); ++k) {
            v += osc[k].Saw(f * detune[k]);
        }
        const float env = Envelope(t, seconds, 0.025f, 0.4f, 0.8f, release);
        out[i] = filter.Low(v * 0.33f) * env * velocity;
    }
    return out;
}

std::vector<float> Instruments::Bell(float hz, float seconds, float velocity) {
    struct Partial {
        float ratio;
        float gain;
        float tau;
    };
    const std::array<Partial, 6> partials{{{1.0f, 1.0f, 0.9f},
                                           {2.0f, 0.45f, 0.5f},
                                           {2.76f, 0.35f, 0.35f},
                                           {4.07f, 0.22f, 0.22f},
                                           {5.43f, 0.15f, 0.14f},
                                           {8.93f, 0.08f, 0.07f}}};
    std::vector<float> out(FramesFor(seconds));
    for (const Partial& p : partials) {
        const float f = hz * p.ratio;
        // Partials too close to half the sample rate would fold back as false tones, so they are
        // dropped. At 44.1 kHz the limit is 19845 Hz: a 2500 Hz bell loses its 8.93 partial (22325
        // Hz) but keeps the 5.43 one.
        if (f > 0.45f * kRate) {
            continue;
        }
        Oscillator osc;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float t = i / kRate;
            const float attack = std::min(t / 0.0015f, 1.0f);
            // The last 30 % fades out so a short clip of a long ring still ends at zero.
            const float tail = Envelope(t, seconds * 0.7f, 1e-4f, 1.0f, 1.0f, seconds * 0.3f);
            out[i] += osc.Sine(f) * p.gain * attack * tail * std::exp(-t / p.tau) * velocity * 0.5f;
        }
    }
    return out;
}

} // namespace soundgen
