#pragma once

#include "tools/soundgen/Clip.h"

namespace soundgen {

// What a loudness meter reads from a clip (ITU-R BS.1770 through libebur128): the gated
// integrated loudness and the loudest 400 ms window in LUFS, and the peaks in dB of full scale,
// the true peak measured between samples (4× oversampled) as a converter or a resampler
// reconstructs the wave.
struct Loudness {
    double integrated = -200.0;   // LUFS; -200 for a clip too short or too quiet to gate
    double maxMomentary = -200.0; // LUFS
    double truePeak = -200.0;     // dBTP
    double samplePeak = -200.0;   // dBFS
};

// Level and edge treatment of finished clips. Everything used on loops either is memoryless
// or global (gains, mean removal) or runs around the loop (the limiter's gain), so the loop
// seam stays intact.
class Mastering {
public:
    Mastering() = delete;

    // The mix: both music loops at one loudness, and every sound's true peak 3 dB under full
    // scale, so the music and the sounds over it leave headroom when they add up (the game
    // mixes them at full volume) and the Ogg encoding's small overshoot stays under 1 dB.
    static constexpr float kMusicLufs = -16.0f;
    static constexpr float kCeilingDbtp = -3.0f;

    static float DbToGain(float db);
    static float GainToDb(float gain);
    // Root mean square over every sample of every channel.
    static float Rms(const Clip& clip);
    static float Peak(const Clip& clip);
    // A loop is measured as it sounds repeating: the true peak across its seam counts.
    static Loudness Measure(const Clip& clip, bool loop);

    static void Gain(Clip& clip, float gain);
    static void RemoveDc(Clip& clip);
    // A look-ahead peak limiter: no sample leaves louder than the ceiling (a gain), the gain
    // falls over 1.5 ms before a peak and recovers over about 50 ms after it. A loop's gain
    // runs on around its end, as if it had been playing for ever.
    static void Limit(Clip& clip, float ceiling, bool loop);
    // Raised-cosine fade in and out: one-shots start and end at exactly zero.
    static void Fade(Clip& clip, float inSeconds, float outSeconds);
    // One-pole high-pass for one-shots: takes out DC and sub-sonic rumble.
    static void HighPass(Clip& clip, float hz);

    // The finish every music and engine loop gets: no DC, the given integrated loudness, the
    // true peak at most the ceiling.
    static void FinishLoop(Clip& clip, float lufs, float truePeakDbtp);
    // The finish every effect gets: no DC, clean edges, its loudest 400 ms at the given
    // loudness (how loud it sounds against the music), the true peak at most the ceiling.
    static void FinishOneShot(Clip& clip, float momentaryLufs, float truePeakDbtp);

private:
    static void Master(Clip& clip, float lufs, float truePeakDbtp, bool loop);
};

} // namespace soundgen
