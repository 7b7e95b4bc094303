#pragma once
// What a mixer offers the audio module: a fixed pool of voices, each playing one clip from its
// start with a gain, a pitch and a loop flag. Voices are named by ids that read as stopped
// once the voice has ended or been reused, so holders never need telling.
//
// All sound is 2D: voices are not placed in space and no listener position exists; mono clips
// sound in the centre, stereo clips play their channels as they are.

#include <cstdint>
#include <memory>
#include <vector>

class AudioClip;

// Slot in the low byte, generation above it; 0 is no voice.
using VoiceId = uint32_t;

enum class VoiceState { Stopped, Playing, Paused };

struct VoiceSettings {
    float gain = 1.0f;  // 0..1
    float pitch = 1.0f; // playback rate; clamped to [kMinPitch, kMaxPitch]
    bool loop = false;
};

class AudioBackend {
public:
    static constexpr int kMaxVoices = 32;
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 8.0f;
    // The format Render produces: interleaved stereo float at this rate.
    static constexpr int kRenderFrequency = 44100;
    static constexpr int kRenderChannels = 2;

    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;

    // Starts the clip from its beginning. 0 when every voice is busy (logged) or clip is null.
    virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) = 0;
    // Unknown or ended ids are ignored by all of these.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    virtual void Apply(VoiceId voice, const VoiceSettings& settings) = 0;
    virtual VoiceState State(VoiceId voice) const = 0;
    // Seconds into the clip (wrapping for loops); 0 for a stopped voice.
    virtual double Time(VoiceId voice) const = 0;
    virtual int activeVoices() const = 0;

    // Called once a frame with the real time that passed: frees ended voices and uploads nothing
    // clips hold no more. The null mixer moves its cursors; the loopback device mixes (and
    // drops) that much sound, so time passes for it exactly as for a real device.
    virtual void Advance(double seconds) = 0;
    // Mixes frames of sound into out (frames * kRenderChannels floats) now. False when the
    // backend plays to a real device, which cannot be read back. The null mixer writes silence.
    virtual bool Render(float* out, int frames) = 0;
    // While `into` is set, the sound Advance mixes (and would drop) is appended to it as well,
    // in the Render format: a recording of what a player would have heard. Only the loopback
    // device records; the others leave it untouched.
    virtual void Record(std::vector<float>* into) { (void)into; }

    static float ClampPitch(float pitch);
    static float ClampGain(float gain);

protected:
    // Generations stay non-zero (24 bits, wrapping past 0) so no live voice has id 0.
    static VoiceId MakeVoiceId(int slot, uint32_t generation) {
        return (generation << 8) | static_cast<uint32_t>(slot + 1);
    }
    static uint32_t NextGeneration(uint32_t generation) {
        const uint32_t next = (generation + 1) & 0xFFFFFFu;
        return next == 0 ? 1 : next;
    }
    // -1 when the id names no slot.
    static int SlotOf(VoiceId voice) {
        const int slot = static_cast<int>(voice & 0xFFu) - 1;
        return slot >= 0 && slot < kMaxVoices ? slot : -1;
    }
    static uint32_t GenerationOf(VoiceId voice) { return voice >> 8; }
};
