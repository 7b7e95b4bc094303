#include "tools/soundgen/EngineSounds.h"

#include "tools/soundgen/Mastering.h"
#include "tools/soundgen/Random.h"
#include "tools/soundgen/Svf.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace soundgen {

namespace {

constexpr float kRate = static_cast<float>(Clip::kSampleRate);
// Every car's engine as loud as the music in its file; the car plays it at 0.6, about 4 LU
// under the music, and its pitch follows the throttle.
constexpr float kEngineLufs = Mastering::kMusicLufs;

enum class Band { kLow, kBand, kHigh };

// A filter run over a looping signal twice, keeping the second pass: the state at the
// start then is what the end of the loop left, so the output loops seamlessly too.
std::vector<float> LoopFilter(const std::vector<float>& in, float hz, float q, Band band) {
    Svf filter(hz, q);
    std::vector<float> out(in.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            const Svf::Output o = filter.Process(in[i]);
            out[i] = band == Band::kLow ? o.low : band == Band::kBand ? o.band : o.high;
        }
    }
    return out;
}

std::vector<float> LoopNoise(std::size_t frames, Random& random) {
    std::vector<float> noise(frames);
    for (float& v : noise) {
        v = random.Bipolar();
    }
    return noise;
}

struct Combustion {
    std::size_t firingPeriod;        // frames between firings
    std::size_t firings;             // firings in the loop; a multiple of the cylinder count
    std::vector<float> cylinderGain; // per cylinder in firing order
    std::vector<int> cylinderShift;  // timing offset per cylinder, frames
    float pulseTau;                  // width of one pressure pulse, seconds
    float noiseTau;                  // decay of the noise of one firing, seconds
    float noiseGain;
};

// The exhaust pressure of a running engine: one pulse per firing, each cylinder with its
// own strength and timing, so the pattern repeats once per engine cycle.
std::vector<float> FiringTrain(const Combustion& c, Random& random) {
    const std::size_t frames = c.firingPeriod * c.firings;
    std::vector<float> out(frames, 0.0f);
    const std::vector<float> noise = LoopNoise(frames, random);
    const auto pulseFrames = static_cast<std::size_t>((c.pulseTau * 8.0f + c.noiseTau * 6.0f) * kRate);
    const std::size_t cylinders = c.cylinderGain.size();
    for (std::size_t f = 0; f < c.firings; ++f) {
        const std::size_t cylinder = f % cylinders;
        const long shifted = static_cast<long>(f * c.firingPeriod) + c.cylinderShift[cylinder];
        const std::size_t start = static_cast<std::size_t>(shifted + static_cast<long>(frames)) % frames;
        for (std::size_t i = 0; i < pulseFrames; ++i) {
            const float t = i / kRate;
            const float x = t / c.pulseTau;
            const float pulse = x * std::exp(1.0f - x);
            const std::size_t at = (start + i) % frames;
            const float burst = noise[at] * std::exp(-t / c.noiseTau) * c.noiseGain;
            out[at] += (pulse + burst) * c.cylinderGain[cylinder];
        }
    }
    return out;
}

Clip ToClip(const std::vector<float>& samples) {
    Clip clip(1, samples.size());
    clip.Samples() = samples;
    return clip;
}

// A combustion engine voiced by three resonances of its exhaust, driven into a soft clip and
// smoothed: the shared recipe of the engines below, which differ in cylinders, revs and voice.
struct Voice {
    float hz;
    float q;
    float gain;
};

Clip CombustionLoop(uint32_t seed, const Combustion& c, const std::array<Voice, 3>& voices, float dry,
                    float drive, float lowpassHz, float tickGain) {
    Random random(seed);
    const std::vector<float> pressure = FiringTrain(c, random);
    std::array<std::vector<float>, 3> bands;
    for (std::size_t v = 0; v < voices.size(); ++v) {
        bands[v] = LoopFilter(pressure, voices[v].hz, voices[v].q, Band::kBand);
    }
    const auto tickNoise = LoopFilter(LoopNoise(pressure.size(), random), 4200.0f, 0.7f, Band::kHigh);
    std::vector<float> mix(pressure.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const float phase = static_cast<float>(i % c.firingPeriod) / c.firingPeriod;
        float x = dry * pressure[i];
        for (std::size_t v = 0; v < voices.size(); ++v) {
            x += voices[v].gain * bands[v][i];
        }
        const float tick =
            tickNoise[i] * tickGain * (0.5f + 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * phase));
        mix[i] = std::tanh(drive * x) + tick;
    }
    Clip clip = ToClip(LoopFilter(mix, lowpassHz, 0.7f, Band::kLow));
    Mastering::FinishLoop(clip, kEngineLufs, Mastering::kCeilingDbtp);
    return clip;
}

} // namespace

Clip EngineSounds::Engine1() {
    Random random(0xE1);
    // 90 firings a second (2700 rpm on four cylinders), 136 firings = 34 engine cycles.
    const Combustion c{490, 136, {1.0f, 0.93f, 0.97f, 0.9f}, {0, 3, -2, 4}, 0.0005f, 0.0015f, 0.5f};
    const std::vector<float> pressure = FiringTrain(c, random);
    const auto body = LoopFilter(pressure, 190.0f, 1.4f, Band::kBand);
    const auto honk = LoopFilter(pressure, 650.0f, 3.0f, Band::kBand);
    const auto rasp = LoopFilter(pressure, 1800.0f, 4.0f, Band::kBand);
    // Valve-train tick: bright noise that breathes with the firings.
    const auto tickNoise = LoopFilter(LoopNoise(pressure.size(), random), 3500.0f, 0.7f, Band::kHigh);
    std::vector<float> mix(pressure.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const float phase = static_cast<float>(i % c.firingPeriod) / c.firingPeriod;
        const float tick =
            tickNoise[i] * 0.04f * (0.5f + 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * phase));
        // A hard-ish drive gives the small engine its buzz.
        mix[i] =
            std::tanh(2.5f * (0.2f * pressure[i] + 1.1f * body[i] + 0.7f * honk[i] + 0.35f * rasp[i])) + tick;
    }
    const auto smoothed = LoopFilter(mix, 6000.0f, 0.7f, Band::kLow);
    Clip clip = ToClip(smoothed);
    Mastering::FinishLoop(clip, kEngineLufs, Mastering::kCeilingDbtp);
    return clip;
}

Clip EngineSounds::Engine2() {
    Random random(0xE2);
    // 68.9 firings a second (1030 rpm on eight cylinders), 104 firings = 13 engine cycles.
    // The uneven gains and timing of a cross-plane V8 make its lopey burble.
    const Combustion c{640,
                       104,
                       {1.0f, 0.72f, 0.9f, 0.68f, 1.0f, 0.8f, 0.84f, 0.7f},
                       {0, 11, -6, 15, -4, 9, -13, 5},
                       0.0012f,
                       0.004f,
                       0.35f};
    const std::vector<float> pressure = FiringTrain(c, random);
    const auto chest = LoopFilter(pressure, 110.0f, 1.2f, Band::kBand);
    const auto throat = LoopFilter(pressure, 380.0f, 2.2f, Band::kBand);
    const auto growl = LoopFilter(pressure, 900.0f, 1.5f, Band::kBand);
    std::vector<float> mix(pressure.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        mix[i] =
            std::tanh(1.6f * (0.3f * pressure[i] + 1.6f * chest[i] + 0.8f * throat[i] + 0.25f * growl[i]));
    }
    const auto smoothed = LoopFilter(mix, 2200.0f, 0.7f, Band::kLow);
    Clip clip = ToClip(smoothed);
    Mastering::FinishLoop(clip, kEngineLufs, Mastering::kCeilingDbtp);
    return clip;
}

Clip EngineSounds::Engine3() {
    Random random(0xE3);
    // 1.5 s; every partial makes a whole number of cycles in it (frequency = cycles / 1.5 s).
    const std::size_t frames = 66150;
    struct Partial {
        double cycles;
        float gain;
    };
    const std::array<Partial, 7> partials{{{660, 1.0f},     // 440 Hz: the motor's main whine
                                           {1320, 0.3f},    // its octave
                                           {1980, 0.16f},   // and twelfth
                                           {1485, 0.14f},   // 990 Hz stator tone, not harmonic
                                           {165, 0.35f},    // 110 Hz hum of the drive
                                           {330, 0.18f},    // 220 Hz
                                           {6000, 0.04f}}}; // 4 kHz inverter whistle
    std::vector<float> mix(frames, 0.0f);
    for (const Partial& p : partials) {
        for (std::size_t i = 0; i < frames; ++i) {
            mix[i] += p.gain * static_cast<float>(std::sin(2.0 * std::numbers::pi * p.cycles * i / frames));
        }
    }
    // Air and tyre hiss, and a slow flutter so the tone feels alive.
    const auto air = LoopFilter(LoopNoise(frames, random), 1400.0f, 0.8f, Band::kBand);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = static_cast<double>(i) / frames;
        const float flutter = 1.0f +
                              0.07f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 18.0 * phase)) +
                              0.04f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 5.0 * phase));
        mix[i] = mix[i] * flutter + air[i] * 0.25f;
    }
    Clip clip = ToClip(mix);
    Mastering::FinishLoop(clip, kEngineLufs, Mastering::kCeilingDbtp);
    return clip;
}

Clip EngineSounds::Engine4() {
    // 150 firings a second (4500 rpm on four cylinders), 180 firings: a revvy, raspy sports four.
    const Combustion c{294, 180, {1.0f, 0.95f, 0.98f, 0.93f}, {0, 2, -1, 2}, 0.0004f, 0.001f, 0.6f};
    return CombustionLoop(0xE4, c, {{{260.0f, 1.3f, 0.8f}, {1100.0f, 3.5f, 0.8f}, {2600.0f, 4.0f, 0.5f}}},
                          0.2f, 2.8f, 7000.0f, 0.05f);
}

Clip EngineSounds::Engine5() {
    // 45 firings a second (675 rpm on eight cylinders), 72 firings = 9 cycles: a big truck V8
    // that rumbles more than it revs.
    const Combustion c{980,
                       72,
                       {1.0f, 0.7f, 0.88f, 0.66f, 0.97f, 0.78f, 0.82f, 0.69f},
                       {0, 15, -9, 20, -6, 12, -17, 7},
                       0.0018f,
                       0.006f,
                       0.3f};
    return CombustionLoop(0xE5, c, {{{75.0f, 1.1f, 1.8f}, {240.0f, 2.0f, 0.9f}, {620.0f, 1.6f, 0.3f}}}, 0.3f,
                          1.5f, 1500.0f, 0.0f);
}

Clip EngineSounds::Engine6() {
    // 100 firings a second (3000 rpm on four cylinders fired in uneven pairs): the off-beat
    // warble of a flat four.
    const Combustion c{441, 100, {1.0f, 0.8f, 0.95f, 0.78f}, {0, 40, 3, 44}, 0.0007f, 0.002f, 0.45f};
    return CombustionLoop(0xE6, c, {{{160.0f, 1.4f, 1.2f}, {520.0f, 2.5f, 0.7f}, {1500.0f, 3.0f, 0.3f}}},
                          0.25f, 2.2f, 5000.0f, 0.03f);
}

Clip EngineSounds::Engine7() {
    // 300 firings a second (3000 rpm on twelve cylinders), 360 firings: a smooth, screaming V12.
    const Combustion c{147,
                       360,
                       {1.0f, 0.97f, 0.99f, 0.96f, 1.0f, 0.98f, 0.97f, 0.99f, 0.96f, 1.0f, 0.98f, 0.97f},
                       {0, 1, -1, 1, 0, -1, 1, 0, -1, 1, 0, 1},
                       0.0003f,
                       0.0008f,
                       0.5f};
    return CombustionLoop(0xE7, c, {{{600.0f, 1.5f, 1.0f}, {1800.0f, 3.0f, 0.7f}, {3600.0f, 4.0f, 0.35f}}},
                          0.15f, 2.4f, 8000.0f, 0.02f);
}

Clip EngineSounds::Engine8() {
    // 36 firings a second (1080 rpm on four cylinders), 48 firings: a diesel's slow clatter,
    // hard knocks and a strong valve tick.
    const Combustion c{1225, 48, {1.0f, 0.9f, 0.96f, 0.88f}, {0, 6, -4, 8}, 0.0009f, 0.0035f, 0.9f};
    return CombustionLoop(0xE8, c, {{{95.0f, 1.2f, 1.4f}, {420.0f, 1.8f, 0.8f}, {1300.0f, 2.0f, 0.6f}}}, 0.5f,
                          2.0f, 3500.0f, 0.12f);
}

} // namespace soundgen
