#pragma once

#include "tools/soundgen/Clip.h"

namespace soundgen {

// Level and edge treatment of finished clips. Everything used on loops is memoryless or
// global (gains, mean removal, a static soft-knee curve) so the loop seam stays intact.
class Mastering {
public:
    Mastering() = delete;

    static float DbToGain(float db);
    static float GainToDb(float gain);
    // Root mean square over every sample of every channel.
    static float Rms(const Clip& clip);
    static float Peak(const Clip& clip);

    static void Gain(Clip& clip, float gain);
    static void RemoveDc(Clip& clip);
    static void NormalizeRms(Clip& clip, float dbfs);
    static void NormalizePeak(Clip& clip, float dbfs);
    // Leaves samples below ceiling - knee untouched and bends louder ones smoothly toward
    // the ceiling, which they never reach.
    static void SoftLimit(Clip& clip, float ceilingDbfs, float kneeDb);
    // Raised-cosine fade in and out: one-shots start and end at exactly zero.
    static void Fade(Clip& clip, float inSeconds, float outSeconds);
    // One-pole high-pass for one-shots: takes out DC and sub-sonic rumble.
    static void HighPass(Clip& clip, float hz);

    // The finish every music and engine loop gets: no DC, the given loudness, peaks held
    // under the ceiling.
    static void FinishLoop(Clip& clip, float rmsDbfs, float ceilingDbfs);
    // The finish every effect gets: no DC, the given peak, clean edges.
    static void FinishOneShot(Clip& clip, float peakDbfs);
};

} // namespace soundgen
