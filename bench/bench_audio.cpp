// Audio costs per frame: the module's end-of-frame work with sources easing pitch and volume
// (null mixer: our own bookkeeping only), and OpenAL Soft mixing one 60 Hz frame of voices
// through the loopback device; plus decoding a one-second stereo WAV.

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClipLoader.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Half a second of mono sound at 44100 Hz, with a peak of 0.1. Callers pass 200, 220, 240 Hz and
// so on, which fit a whole number of periods (200 Hz gives 100), so the looped clip has no jump at
// its seam.
std::shared_ptr<AudioClip> Sine(float hz) {
    std::vector<float> s(22050);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] =
            0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 44100));
    return AudioClip::FromFloat("sine", 1, 44100, std::move(s));
}

// Shared body of both frame benchmarks; the setup stays outside the timed loop.
void Frames(benchmark::State& state, AudioModule::Mode mode) {
    Debug::SetEchoToStderr(false);
    EngineOptions o;
    o.openLogFile = false;
    RegisterAudioComponents();
    Engine engine(o);
    auto m = AudioModule::Create(mode);
    // The pointer is taken before the move, because the engine owns the module afterwards.
    AudioModule* module = m.get();
    engine.AddModule(std::move(m));
    // The mode is read back so that a module running in another mode is skipped, not timed under
    // the wrong name.
    if (module->mode() != mode) {
        state.SkipWithError("OpenAL loopback device unavailable");
        return;
    }
    std::vector<AudioSource*> sources;
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->clip = Sine(200.0f + 20.0f * static_cast<float>(i));
        s->loop = true;
        s->Play();
        sources.push_back(s);
    }
    float t = 0;
    for (auto _ : state) {
        // Pitch moves between 0.5 and 1.5 and volume between 0.25 and 0.75, so the sources get new
        // values as the frames go on.
        t += 0.01f;
        for (AudioSource* s : sources) {
            s->pitch = 1.0f + 0.5f * std::sin(t);
            s->volume = 0.5f + 0.25f * std::cos(t);
        }
        // Only the module's own hooks are called, which leaves the rest of an engine frame out of
        // the figure.
        module->OnBeginFrame(1.0f / 60.0f);
        module->OnEndFrame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AudioFrameNull(benchmark::State& state) {
    Frames(state, AudioModule::Mode::Null);
}
void BM_AudioFrameLoopback(benchmark::State& state) {
    Frames(state, AudioModule::Mode::Loopback);
}

void BM_DecodeWavStereo16(benchmark::State& state) {
    std::string wav = "RIFF";
    // Appends the low byte first, as WAV needs: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t frames = 44100;
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of headers plus 44100 frames of 4
    // bytes gives 176436.
    put(36 + frames * 4, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    wav += "data";
    put(frames * 4, 4);
    wav.append(frames * 4, '\x01');
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(AudioClipLoader::DecodeWav(wav, "bench", error));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wav.size()));
}

} // namespace

BENCHMARK(BM_AudioFrameNull)->Arg(8)->Arg(32);
BENCHMARK(BM_AudioFrameLoopback)->Arg(8)->Arg(32);
BENCHMARK(BM_DecodeWavStereo16);
BENCHMARK_MAIN();
