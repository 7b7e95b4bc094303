#pragma once
// A sound emitter on a game object. It plays its own clip (looping or not, from the beginning
// on every Play) and any number of one-shots mixed over it. All of it is 2D sound.
//
// Stop stops the main clip only: one-shots already sounding run to their end, so a button
// click is not cut by the music stopping with it. Disabling or destroying the source silences
// everything it plays, and a disabled source refuses to start (with a log line). Without an AudioModule in
// the engine a source is silent and never reports playing.

#include "platform/audio/AudioBackend.h"
#include "platform/core/Component.h"

#include <array>
#include <memory>

class AudioClip;

class AudioSource final : public Component {
public:
    ~AudioSource() override;

    // Serialized fields. Changes reach the voices at the end of the frame (or at once through
    // the module's Render), so easing them every frame is cheap.
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;  // playback rate; clamped to [0.01, 8]
    bool mute = false;   // silent, but the clip keeps its place in time
    bool playOnAwake = true;

    // The clip from its beginning, restarting it when it already plays.
    void Play();
    // The main clip; one-shots go on.
    void Stop();
    void Pause();
    void UnPause();
    // The clip once at volume × volumeScale, over whatever the source plays; several overlap.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

    // The main clip is playing (not paused, not ended).
    bool isPlaying() const;
    // Seconds into the main clip.
    float time() const;
    // One-shots still sounding.
    int oneShotsPlaying() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(Reflector& r);

    // One-shots one source keeps at once; a further one takes the place of the oldest.
    static constexpr int kMaxOneShots = 8;

private:
    friend class AudioModule;
    // Pushes changed volume, pitch, mute and loop to the voices.
    void SyncVoices(AudioBackend& backend);
    void StopAll();
    bool CanPlay(const char* what) const;
    VoiceSettings MainSettings() const;
    static AudioBackend* Backend();

    VoiceId m_voice = 0;
    std::array<VoiceId, kMaxOneShots> m_oneShots{};
    std::array<float, kMaxOneShots> m_oneShotScale{};
    int m_nextOneShot = 0; // the oldest when all are busy
    float m_appliedVolume = 1.0f;
    float m_appliedPitch = 1.0f;
    bool m_appliedMute = false;
    bool m_appliedLoop = false;
    bool m_tracked = false;
};
