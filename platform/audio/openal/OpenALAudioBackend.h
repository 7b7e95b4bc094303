#pragma once
// The mixer on OpenAL Soft: a pool of sources on the default device, or on a loopback device
// that mixes only when asked (ALC_SOFT_loopback), so tests can measure what was played. Each
// clip is uploaded into one buffer the first time it plays and shared by every voice that
// plays it; the buffer goes when the clip does. OpenAL types stay inside the .cpp.

#include "platform/audio/AudioBackend.h"

#include <memory>
#include <string>

class OpenALAudioBackend final : public AudioBackend {
public:
    enum class Target { Device, Loopback };

    // Null with the reason in error when no device or context can be made.
    static std::unique_ptr<OpenALAudioBackend> Open(Target target, std::string& error);
    ~OpenALAudioBackend() override;
    OpenALAudioBackend(const OpenALAudioBackend&) = delete;
    OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

    const char* name() const override;
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void Apply(VoiceId voice, const VoiceSettings& settings) override;
    VoiceState State(VoiceId voice) const override;
    double Time(VoiceId voice) const override;
    int activeVoices() const override;
    void Advance(double seconds) override;
    bool Render(float* out, int frames) override;
    void Record(std::vector<float>* into) override;

    // The device's name as OpenAL reports it.
    const std::string& deviceName() const;

private:
    struct Impl;
    explicit OpenALAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
