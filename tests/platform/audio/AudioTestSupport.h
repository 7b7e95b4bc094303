#pragma once
// Shared pieces of the audio tests: an engine on the audio fixtures, clips made in code, and
// measures over rendered sound.

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

inline std::unique_ptr<Engine> MakeAudioEngine() {
    Debug::SetEchoToStderr(false);
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_TEST_FIXTURES "/audio";
    o.openLogFile = false;
    RegisterAudioComponents();
    return std::make_unique<Engine>(o);
}

// A mono float sine; silentTail seconds of silence follow the tone.
inline std::shared_ptr<AudioClip> SineClip(float hz, float seconds, float amplitude = 0.25f, int rate = 44100,
                                           float silentTail = 0.0f) {
    const int tone = static_cast<int>(seconds * static_cast<float>(rate));
    const int tail = static_cast<int>(silentTail * static_cast<float>(rate));
    std::vector<float> s(static_cast<size_t>(tone + tail), 0.0f);
    for (int i = 0; i < tone; ++i)
        s[static_cast<size_t>(i)] =
            amplitude *
            static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / static_cast<double>(rate)));
    return AudioClip::FromFloat("sine", 1, rate, std::move(s));
}

// Over the left channel of interleaved stereo.
inline double LeftRms(std::span<const float> stereo) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < stereo.size(); i += 2, ++n)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

inline bool AllZero(std::span<const float> samples) {
    for (float f : samples)
        if (f != 0.0f)
            return false;
    return true;
}

// Sign changes of the left channel per second.
inline double LeftCrossingsPerSecond(std::span<const float> stereo) {
    int crossings = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0) != (stereo[i] < 0))
            ++crossings;
    return crossings / (static_cast<double>(stereo.size() / 2) / AudioBackend::kRenderFrequency);
}
