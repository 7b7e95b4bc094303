/*
 * Measures and adjusts the level of whole clips in place. The two Finish methods chain the smaller
 * steps into fixed sequences, one for loops and one for one-shots, and the order within each
 * matters because later steps rely on the level or offset left by earlier ones. Decibel arguments
 * are relative to an amplitude of 1.
 */
#include "tools/soundgen/Mastering.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace soundgen {

float Mastering::DbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

float Mastering::GainToDb(float gain) {
    // The floor turns a gain of zero into -180 dB instead of minus infinity.
    return 20.0f * std::log10(std::max(gain, 1e-9f));
}

float Mastering::Rms(const Clip& clip) {
    double sum = 0.0;
    for (float v : clip.Samples()) {
        sum += static_cast<double>(v) * v;
    }
    return clip.Samples().empty() ? 0.0f : static_cast<float>(std::sqrt(sum / clip.Samples().size()));
}

float Mastering::Peak(const Clip& clip) {
    float peak = 0.0f;
    for (float v : clip.Samples()) {
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

void Mastering::Gain(Clip& clip, float gain) {
    for (float& v : clip.Samples()) {
        v *= gain;
    }
}

// Each channel loses its own mean, since left and right can be offset differently.
void Mastering::RemoveDc(Clip& clip) {
    for (int c = 0; c < clip.Channels(); ++c) {
        double sum = 0.0;
        for (std::size_t i = 0; i < clip.Frames(); ++i) {
            sum += clip.At(i, c);
        }
        const float mean = clip.Frames() == 0 ? 0.0f : static_cast<float>(sum / clip.Frames());
        for (std::size_t i = 0; i < clip.Frames(); ++i) {
            clip.At(i, c) -= mean;
        }
    }
}

void Mastering::NormalizeRms(Clip& clip, float dbfs) {
    const float rms = Rms(clip);
    // A silent clip is left as it is, which avoids dividing by zero. Otherwise an RMS of 0.1 with
    // a -15 dB target (0.178) gives a gain of 1.78 for all channels alike, keeping the stereo
    // balance.
    if (rms > 0.0f) {
        Gain(clip, DbToGain(dbfs) / rms);
    }
}

void Mastering::NormalizePeak(Clip& clip, float dbfs) {
    const float peak = Peak(clip);
    if (peak > 0.0f) {
        Gain(clip, DbToGain(dbfs) / peak);
    }
}

// With a -1.5 dB ceiling and a 6 dB knee, bending starts at 0.42 and the ceiling is 0.84; a sample
// of 1.0 comes out near 0.79.
void Mastering::SoftLimit(Clip& clip, float ceilingDbfs, float kneeDb) {
    const float ceiling = DbToGain(ceilingDbfs);
    const float threshold = DbToGain(ceilingDbfs - kneeDb);
    const float range = ceiling - threshold;
    for (float& v : clip.Samples()) {
        const float magnitude = std::fabs(v);
        if (magnitude > threshold) {
            // Slope 1 at the threshold, so the bend itself is inaudible.
            const float bent = threshold + range * std::tanh((magnitude - threshold) / range);
            v = std::copysign(bent, v);
        }
    }
}

void Mastering::Fade(Clip& clip, float inSeconds, float outSeconds) {
    const std::size_t frames = clip.Frames();
    // Fades are cut to the clip's length; where they overlap, their gains multiply. A fade of zero
    // frames is skipped below, so nothing divides by zero.
    const auto fadeIn = std::min(frames, static_cast<std::size_t>(inSeconds * Clip::kSampleRate));
    const auto fadeOut = std::min(frames, static_cast<std::size_t>(outSeconds * Clip::kSampleRate));
    for (std::size_t i = 0; i < frames; ++i) {
        float g = 1.0f;
        if (i < fadeIn) {
            g *= 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * i / fadeIn);
        }
        const std::size_t fromEnd = frames - 1 - i;
        if (fromEnd < fadeOut) {
            g *= 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * fromEnd / fadeOut);
        }
        for (int c = 0; c < clip.Channels(); ++c) {
            clip.At(i, c) *= g;
        }
    }
}

void Mastering::HighPass(Clip& clip, float hz) {
    const float r = std::exp(-2.0f * std::numbers::pi_v<float> * hz / Clip::kSampleRate);
    for (int c = 0; c < clip.Channels(); ++c) {
        float lastIn = 0.0f;
        float lastOut = 0.0f;
        for (std::size_t i = 0; i < clip.Frames(); ++i) {
            const float x = clip.At(i, c);
            // A constant input cancels in x - lastIn, and what remains shrinks by r each frame.
            // lastIn must be updated after this line.
            lastOut = x - lastIn + r * lastOut;
            lastIn = x;
            clip.At(i, c) = lastOut;
        }
    }
}

void Mastering::FinishLoop(Clip& clip, float rmsDbfs, float ceilingDbfs) {
    // The offset goes first because it would inflate the RMS and push one polarity harder into the
    // limiter. Limiting comes last as its threshold is absolute, so a peaky clip can end slightly
    // below rmsDbfs.
    RemoveDc(clip);
    NormalizeRms(clip, rmsDbfs);
    SoftLimit(clip, ceilingDbfs, 6.0f);
    // The limiter's curve is odd, so it adds no DC of its own worth removing again.
}

void Mastering::FinishOneShot(Clip& clip, float peakDbfs) {
    // Filtering changes the peak, so it precedes normalising. The fade only lowers samples, so
    // running it last cannot exceed peakDbfs.
    HighPass(clip, 20.0f);
    NormalizePeak(clip, peakDbfs);
    Fade(clip, 0.002f, 0.02f);
}

} // namespace soundgen
