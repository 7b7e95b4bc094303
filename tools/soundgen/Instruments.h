#pragma once

#include "tools/soundgen/Random.h"

#include <vector>

namespace soundgen {

// The pitched voices of the music and the jingles. Each call renders one note, mono, at
// full scale for velocity 1: `seconds` is how long the key is held, the returned voice is
// longer by the release.
class Instruments {
public:
    Instruments() = delete;

    // Attack, exponential decay toward `sustain`, raised-cosine release after `hold`.
    static float Envelope(float t, float hold, float attack, float decayTau, float sustain, float release);

    // Three detuned saws through a soft low-pass, slow to swell and to fade.
    static std::vector<float> Pad(float hz, float seconds, float velocity, float cutoffHz, Random& random);
    // A breathy, flute-like lead: a few sine harmonics with delayed vibrato.
    static std::vector<float> SoftLead(float hz, float seconds, float velocity);
    // Two-operator FM electric piano: a bright tine that mellows as it decays.
    static std::vector<float> EPiano(float hz, float seconds, float velocity);
    // Round sine bass with a touch of warmth.
    static std::vector<float> RoundBass(float hz, float seconds, float velocity);
    // Saw and sub-octave through a plucked resonant low-pass: a driving synth bass.
    static std::vector<float> SynthBass(float hz, float seconds, float velocity);
    // Detuned pulse lead with a filter that opens on the attack.
    static std::vector<float> PulseLead(float hz, float seconds, float velocity);
    // Short filtered pulse for fast arpeggios.
    static std::vector<float> Pluck(float hz, float seconds, float velocity);
    // Brassy saw stack with a swelling filter, for fanfares.
    static std::vector<float> Brass(float hz, float seconds, float velocity);
    // Struck bell or chime: inharmonic partials, the high ones dying first.
    static std::vector<float> Bell(float hz, float seconds, float velocity);
};

} // namespace soundgen
