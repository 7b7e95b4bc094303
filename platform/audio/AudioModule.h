#pragma once
// The audio server in the frame loop. It owns the mixer chosen at start and, at the end of
// every frame, pushes the sources' changed settings to their voices and lets the mixer's time
// pass by the real frame time (sound is not slowed by the time scale).
//
// Modes: Null mixes nothing but keeps time (headless runs, most tests); Device plays through
// OpenAL's default device, falling back to Null with one log line when none opens; Loopback
// mixes into memory on request (Render), for tests that measure what was played.

#include "platform/audio/AudioBackend.h"
#include "platform/core/EngineModule.h"
#include "platform/core/Ref.h"

#include <memory>
#include <span>
#include <vector>

class AudioSource;

class AudioModule final : public EngineModule {
public:
    enum class Mode { Null, Device, Loopback };

    // Also registers the clip loaders. One module at a time: the newest is Current.
    static std::unique_ptr<AudioModule> Create(Mode mode);
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    static AudioModule* Current() { return s_current; }

    // What runs: Device and Loopback read Null when they fell back.
    Mode mode() const { return m_mode; }
    const char* backendName() const { return m_backend->name(); }
    AudioBackend& backend() { return *m_backend; }

    // Pushes the sources' settings, then mixes frames of sound now: interleaved stereo float at
    // AudioBackend::kRenderFrequency. The null mixer returns silence (and moves its cursors);
    // a real device gives an empty span, since its sound cannot be read back. The span lives
    // until the next call.
    std::span<const float> Render(int frames);

    bool OnBeginFrame(float unscaledDeltaTime) override;
    void OnEndFrame() override;

private:
    friend class AudioSource;
    AudioModule(Mode mode, std::unique_ptr<AudioBackend> backend);
    void Track(AudioSource* source);
    void SyncSources();

    static inline AudioModule* s_current = nullptr;

    Mode m_mode;
    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Ref<AudioSource>> m_sources;
    std::vector<float> m_render;
    double m_frameTime = 0;
};
