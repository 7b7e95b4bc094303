#include "tools/soundgen/Mastering.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <deque>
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

Loudness Mastering::Measure(const Clip& clip, bool loop) {
    Loudness out;
    const int channels = clip.Channels();
    const std::size_t frames = clip.Frames();
    if (frames == 0) {
        return out;
    }
    const auto rate = static_cast<std::size_t>(Clip::kSampleRate);
    const std::vector<float>& x = clip.Samples();

    // Loudness: in 10 ms hops, reading the last 400 ms after each. A one-shot sits in silence
    // on both sides, so every window that holds any part of it is read, however short it is.
    ebur128_state* meter = ebur128_init(static_cast<unsigned>(channels), Clip::kSampleRate, EBUR128_MODE_I);
    const std::size_t pad = loop ? 0 : rate * 4 / 10;
    const std::size_t total = pad + frames + pad;
    const std::size_t hop = rate / 100;
    std::vector<float> chunk(hop * static_cast<std::size_t>(channels));
    for (std::size_t at = 0; at < total; at += hop) {
        const std::size_t n = std::min(hop, total - at);
        for (std::size_t f = 0; f < n; ++f) {
            const std::size_t frame = at + f;
            const bool inside = frame >= pad && frame < pad + frames;
            for (int c = 0; c < channels; ++c) {
                chunk[f * channels + c] = inside ? x[(frame - pad) * channels + c] : 0.0f;
            }
        }
        ebur128_add_frames_float(meter, chunk.data(), n);
        double momentary = 0.0;
        if (at + n >= rate * 4 / 10 && ebur128_loudness_momentary(meter, &momentary) == EBUR128_SUCCESS &&
            std::isfinite(momentary)) {
            out.maxMomentary = std::max(out.maxMomentary, momentary);
        }
    }
    double integrated = 0.0;
    if (ebur128_loudness_global(meter, &integrated) == EBUR128_SUCCESS && std::isfinite(integrated)) {
        out.integrated = integrated;
    }
    ebur128_destroy(&meter);

    // Peaks: a loop is read with its last and first 50 ms on either side, so the wave across
    // the seam counts; a one-shot is followed by silence that flushes the oversampling filter.
    ebur128_state* peaks =
        ebur128_init(static_cast<unsigned>(channels), Clip::kSampleRate, EBUR128_MODE_TRUE_PEAK);
    const std::size_t edge = std::min(frames, rate / 20);
    const std::vector<float> silence(edge * channels, 0.0f);
    if (loop) {
        ebur128_add_frames_float(peaks, x.data() + (frames - edge) * channels, edge);
    }
    ebur128_add_frames_float(peaks, x.data(), frames);
    ebur128_add_frames_float(peaks, loop ? x.data() : silence.data(), edge);
    double truePeak = 0.0;
    double samplePeak = 0.0;
    for (int c = 0; c < channels; ++c) {
        double value = 0.0;
        if (ebur128_true_peak(peaks, static_cast<unsigned>(c), &value) == EBUR128_SUCCESS) {
            truePeak = std::max(truePeak, value);
        }
        if (ebur128_sample_peak(peaks, static_cast<unsigned>(c), &value) == EBUR128_SUCCESS) {
            samplePeak = std::max(samplePeak, value);
        }
    }
    ebur128_destroy(&peaks);
    out.truePeak = GainToDb(static_cast<float>(truePeak));
    out.samplePeak = GainToDb(static_cast<float>(samplePeak));
    return out;
}

void Mastering::Limit(Clip& clip, float ceiling, bool loop) {
    const std::size_t frames = clip.Frames();
    const int channels = clip.Channels();
    if (frames == 0 || ceiling <= 0.0f) {
        return;
    }
    constexpr std::size_t kLookAhead = 64;                              // 1.45 ms
    const double release = std::exp(-1.0 / (0.05 * Clip::kSampleRate)); // 50 ms
    // A loop's gain is worked out over three copies of it and taken from the middle one: by
    // then the release has forgotten where it began, so the gain at the end leads into the
    // gain at the start exactly as the loop plays on. A one-shot has silence either side.
    const std::size_t copies = loop ? 3 : 1;
    const std::size_t margin = loop ? 0 : kLookAhead;
    const std::size_t n = copies * frames + 2 * margin;
    std::vector<float> need(n, 1.0f);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < margin || i >= n - margin) {
            continue;
        }
        const std::size_t frame = (i - margin) % frames;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) {
            peak = std::max(peak, std::fabs(clip.At(frame, c)));
        }
        if (peak > ceiling) {
            need[i] = ceiling / peak;
        }
    }
    // The lowest gain any of the next kLookAhead frames needs (a window minimum, kept in a
    // queue of candidates), then the release: the gain climbs back toward 1 no faster than
    // its time constant lets it.
    std::vector<float> held(n);
    std::deque<std::size_t> window;
    for (std::size_t k = n + kLookAhead; k-- > 0;) {
        if (k < n) {
            while (!window.empty() && need[window.back()] >= need[k]) {
                window.pop_back();
            }
            window.push_back(k);
        }
        while (!window.empty() && window.front() >= k + kLookAhead) {
            window.pop_front();
        }
        if (k < n) {
            held[k] = need[window.front()];
        }
    }
    double gain = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        gain = std::min(static_cast<double>(held[i]), 1.0 - (1.0 - gain) * release);
        held[i] = static_cast<float>(gain);
    }
    // A moving average as long as the look-ahead smooths the fall into a ramp. Every frame's
    // average is of gains each at most what that frame needs, so no frame passes the ceiling.
    const std::size_t first = loop ? frames : margin;
    double sum = 0.0;
    for (std::size_t i = first + 1 - kLookAhead; i <= first; ++i) {
        sum += i < n ? held[i] : 1.0;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t i = first + f;
        if (f > 0) {
            sum += held[i] - held[i - kLookAhead];
        }
        const float g = static_cast<float>(sum / kLookAhead);
        for (int c = 0; c < channels; ++c) {
            clip.At(f, c) *= g;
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

void Mastering::FinishLoop(Clip& clip, float lufs, float truePeakDbtp) {
    RemoveDc(clip);
    Master(clip, lufs, truePeakDbtp, true);
}

void Mastering::FinishOneShot(Clip& clip, float momentaryLufs, float truePeakDbtp) {
    HighPass(clip, 20.0f);
    Fade(clip, 0.002f, 0.02f);
    // The limiter only ever lowers the gain, so the faded edges stay at zero.
    Master(clip, momentaryLufs, truePeakDbtp, false);
}

void Mastering::Master(Clip& clip, float lufs, float truePeakDbtp, bool loop) {
    // Gain to the loudness, limit to the ceiling, measure, and correct both: limiting takes a
    // little loudness away, and the wave between samples may still overshoot the ceiling the
    // limiter held the samples to. Two or three rounds settle it.
    const Clip source = clip;
    const Loudness before = Measure(source, loop);
    const double start = loop ? before.integrated : before.maxMomentary;
    if (start <= -199.0) {
        return; // silence: nothing to set
    }
    double gainDb = lufs - start;
    double ceilingDb = truePeakDbtp;
    for (int round = 0; round < 8; ++round) {
        clip = source;
        Gain(clip, DbToGain(static_cast<float>(gainDb)));
        Limit(clip, DbToGain(static_cast<float>(ceilingDb)), loop);
        const Loudness after = Measure(clip, loop);
        const double loudness = loop ? after.integrated : after.maxMomentary;
        const bool loudEnough = std::fabs(loudness - lufs) <= 0.05;
        const bool peakHeld = after.truePeak <= truePeakDbtp;
        if (loudEnough && peakHeld) {
            return;
        }
        gainDb += lufs - loudness;
        if (!peakHeld) {
            ceilingDb -= after.truePeak - truePeakDbtp + 0.02;
        }
    }
}

} // namespace soundgen
