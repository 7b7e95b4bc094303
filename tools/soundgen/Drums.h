#pragma once

#include "tools/soundgen/Random.h"

#include <vector>

namespace soundgen {

// Synthesized drum kit, one hit per call, mono, full scale for velocity 1.
class Drums {
public:
    Drums() = delete;

    // Sine whose pitch sweeps down from a click to a low boom; `decay` in seconds.
    static std::vector<float> Kick(float velocity, float decay, Random& random);
    // Noise through a band-pass over a short tonal body.
    static std::vector<float> Snare(float velocity, Random& random);
    // Three quick noise bursts and a short tail, like several hands.
    static std::vector<float> Clap(float velocity, Random& random);
    // Metallic square cluster plus high-passed noise; `decay` short for closed, long for open.
    static std::vector<float> HiHat(float velocity, float decay, Random& random);
    // Wooden click for quiet grooves.
    static std::vector<float> Rim(float velocity, Random& random);
    // Long bright wash that marks the start of a section.
    static std::vector<float> Crash(float velocity, Random& random);
    // Pitched drum for fills.
    static std::vector<float> Tom(float hz, float velocity, Random& random);
};

} // namespace soundgen
