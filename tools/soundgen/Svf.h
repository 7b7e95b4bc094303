#pragma once

namespace soundgen {

// State-variable filter (trapezoidal, after Simper): stable under fast cutoff sweeps, which
// the plucked bass and the filter envelopes rely on. One call gives all three outputs.
class Svf {
public:
    struct Output {
        float low;
        float band;
        float high;
    };

    Svf() = default;
    Svf(float cutoffHz, float q) { Set(cutoffHz, q); }

    void Set(float cutoffHz, float q);
    Output Process(float x);
    float Low(float x) { return Process(x).low; }
    float Band(float x) { return Process(x).band; }
    float High(float x) { return Process(x).high; }
    void Reset() { ic1 = ic2 = 0.0f; }

private:
    float k = 1.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float ic1 = 0.0f;
    float ic2 = 0.0f;
};

} // namespace soundgen
