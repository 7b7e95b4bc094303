#pragma once
// The mixer without a device: no sound, but every voice keeps a cursor in time, so playing,
// pausing, looping and the end of a clip behave as they would with sound. Headless runs and
// tests get the same isPlaying and time a real device would give.

#include "platform/audio/AudioBackend.h"

#include <array>
#include <memory>

class NullAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void Apply(VoiceId voice, const VoiceSettings& settings) override;
    VoiceState State(VoiceId voice) const override;
    double Time(VoiceId voice) const override;
    int activeVoices() const override;
    void Advance(double seconds) override;
    bool Render(float* out, int frames) override;

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip; // null when the slot is free
        VoiceSettings settings;
        double cursor = 0; // seconds into the clip
        uint32_t generation = 1;
        bool paused = false;
    };
    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    void Release(Voice& v);

    std::array<Voice, kMaxVoices> m_voices;
    bool m_reportedFull = false;
};
