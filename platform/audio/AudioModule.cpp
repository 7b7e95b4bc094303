/*
 * Opens a mixer, keeps a list of sources and drives both once per frame. Sources reach the mixer
 * through the current module and enter the list by Track. At frame end, or on Render, each live
 * source pushes its settings before the mixer's time moves on.
 */
#include "platform/audio/AudioModule.h"

#include "platform/audio/AudioClipLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/openal/OpenALAudioBackend.h"
#include "platform/core/Debug.h"

#include <algorithm>

std::unique_ptr<AudioModule> AudioModule::Create(Mode mode) {
    AudioClipLoader::RegisterLoaders();
    std::unique_ptr<AudioBackend> backend;
    if (mode != Mode::Null) {
        const auto target = mode == Mode::Loopback ? OpenALAudioBackend::Target::Loopback
                                                   : OpenALAudioBackend::Target::Device;
        std::string error;
        backend = OpenALAudioBackend::Open(target, error);
        if (!backend) {
            Debug::Log("Audio: " + error + "; sound is off (null mixer)");
            // Keeps mode() truthful after the fallback.
            mode = Mode::Null;
        }
    }
    if (!backend)
        backend = std::make_unique<NullAudioBackend>();
    return std::unique_ptr<AudioModule>(new AudioModule(mode, std::move(backend)));
}

AudioModule::AudioModule(Mode mode, std::unique_ptr<AudioBackend> backend)
    : m_mode(mode), m_backend(std::move(backend)) {
    m_sources.reserve(64);
    s_current = this;
}

AudioModule::~AudioModule() {
    // A newer module may have taken over; its pointer must stay.
    if (s_current == this)
        s_current = nullptr;
}

// Play, PlayOneShot and OnEnable all call this; the flag prevents duplicate entries.
void AudioModule::Track(AudioSource* source) {
    if (source->m_tracked)
        return;
    source->m_tracked = true;
    m_sources.emplace_back(source);
}

void AudioModule::SyncSources() {
    // Destroyed sources read as null; they drop out here without any allocation.
    size_t kept = 0;
    for (size_t i = 0; i < m_sources.size(); ++i) {
        AudioSource* s = m_sources[i].Get();
        if (!s)
            continue;
        s->SyncVoices(*m_backend);
        // Compacts in place and keeps the order: with the second of three gone, the third moves to
        // index 1.
        m_sources[kept++] = m_sources[i];
    }
    m_sources.resize(kept);
}

std::span<const float> AudioModule::Render(int frames) {
    if (frames <= 0)
        return {};
    SyncSources();
    const size_t count = static_cast<size_t>(frames) * AudioBackend::kRenderChannels;
    // The buffer only grows, so the returned span is cut to count.
    if (m_render.size() < count)
        m_render.resize(count);
    if (!m_backend->Render(m_render.data(), frames))
        return {};
    return {m_render.data(), count};
}

bool AudioModule::OnBeginFrame(float unscaledDeltaTime) {
    m_frameTime = unscaledDeltaTime;
    return true;
}

void AudioModule::OnEndFrame() {
    // Syncing first makes this frame's changes apply to the time that now passes.
    SyncSources();
    m_backend->Advance(m_frameTime);
}
