#pragma once

namespace soundgen {

// One oscillator phase with band-limited (PolyBLEP) saw and pulse shapes, so bright synth
// voices do not alias into hiss at high notes. Each call advances the phase by one sample.
class Oscillator {
public:
    Oscillator() = default;
    explicit Oscillator(double startPhase) : phase(startPhase) {}

    float Sine(double hz);
    float Saw(double hz);
    float Pulse(double hz, double width = 0.5);
    double Phase() const { return phase; }

private:
    double Advance(double hz);

    double phase = 0.0;
};

} // namespace soundgen
