/*
 * Plays one main voice and a fixed set of overlapping one-shots through the current module's
 * backend. Play and PlayOneShot start voices and keep their ids; the public fields can then be
 * changed freely, and SyncVoices, called by the module, passes changes on. Without a module there
 * is no backend, and playback calls do nothing. Disabling or destroying the source stops every
 * voice it holds.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Reflector.h"

AudioSource::~AudioSource() {
    StopAll();
}

// Looked up on each call and not stored, as the module can go away before the source does.
AudioBackend* AudioSource::Backend() {
    AudioModule* m = AudioModule::Current();
    return m ? &m->backend() : nullptr;
}

// Clamping happens here, so the public fields keep the values they were given. Mute is a gain of
// 0: the voice keeps running and is heard again further on.
VoiceSettings AudioSource::MainSettings() const {
    VoiceSettings s;
    s.gain = mute ? 0.0f : AudioBackend::ClampGain(volume);
    s.pitch = AudioBackend::ClampPitch(pitch);
    s.loop = loop;
    return s;
}

// A disabled source was silenced by OnDisable; sound started now would outlive every way
// to stop it by deactivation, so it is refused, as the source is told.
bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled())
        return true;
    Debug::Log(std::string("AudioSource.") + what + " on '" + gameObject()->name() +
               "': the source is disabled or its object inactive");
    return false;
}

void AudioSource::Play() {
    AudioBackend* b = Backend();
    if (!b || !CanPlay("Play"))
        return;
    AudioModule::Current()->Track(this);
    // The old voice ends before the clip test, so Play without a clip leaves the source silent.
    b->Stop(m_voice);
    m_voice = 0;
    if (!clip)
        return;
    m_voice = b->Play(clip, MainSettings());
    m_appliedVolume = volume;
    m_appliedPitch = pitch;
    m_appliedMute = mute;
    m_appliedLoop = loop;
}

void AudioSource::Stop() {
    if (AudioBackend* b = Backend())
        b->Stop(m_voice);
    m_voice = 0;
}

// Acts on the main voice only; one-shots play on.
void AudioSource::Pause() {
    if (AudioBackend* b = Backend())
        b->SetPaused(m_voice, true);
}

void AudioSource::UnPause() {
    if (AudioBackend* b = Backend())
        b->SetPaused(m_voice, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Debug::Log("AudioSource.PlayOneShot: no clip given");
        return;
    }
    AudioBackend* b = Backend();
    if (!b || !CanPlay("PlayOneShot"))
        return;
    AudioModule::Current()->Track(this);
    // A free place first; when all are busy the oldest one-shot gives way.
    int slot = -1;
    // Only a stopped voice frees its slot; a paused one still counts as busy.
    for (int i = 0; i < kMaxOneShots && slot < 0; ++i)
        if (b->State(m_oneShots[static_cast<size_t>(i)]) == VoiceState::Stopped)
            slot = i;
    if (slot < 0) {
        slot = m_nextOneShot;
        b->Stop(m_oneShots[static_cast<size_t>(slot)]);
    }
    // The turn passes to the slot after the one just filled, and from the last slot back to 0.
    m_nextOneShot = (slot + 1) % kMaxOneShots;
    const float scale = AudioBackend::ClampGain(volumeScale);
    VoiceSettings s = MainSettings();
    s.gain *= scale;
    // A looping one-shot would never end and would hold its slot.
    s.loop = false;
    m_oneShots[static_cast<size_t>(slot)] = b->Play(std::move(oneShot), s);
    // Kept so that SyncVoices can work the gain out again when the volume changes.
    m_oneShotScale[static_cast<size_t>(slot)] = scale;
}

bool AudioSource::isPlaying() const {
    const AudioBackend* b = Backend();
    return b && b->State(m_voice) == VoiceState::Playing;
}

float AudioSource::time() const {
    const AudioBackend* b = Backend();
    return b ? static_cast<float>(b->Time(m_voice)) : 0.0f;
}

int AudioSource::oneShotsPlaying() const {
    const AudioBackend* b = Backend();
    if (!b)
        return 0;
    int n = 0;
    for (VoiceId v : m_oneShots)
        if (b->State(v) != VoiceState::Stopped)
            ++n;
    return n;
}

void AudioSource::OnEnable() {
    if (AudioModule* m = AudioModule::Current())
        m->Track(this);
    // Runs at every enabling, not just the first, so a source that is switched off and on starts
    // its clip from a new voice.
    if (playOnAwake && clip)
        Play();
}

void AudioSource::OnDisable() {
    StopAll();
}

void AudioSource::OnDestroy() {
    StopAll();
}

// May run several times in a row, as on disable, destroy and destruction; the ids are cleared
// after the first stop.
void AudioSource::StopAll() {
    AudioBackend* b = Backend();
    if (!b)
        return;
    b->Stop(m_voice);
    m_voice = 0;
    for (VoiceId& v : m_oneShots) {
        b->Stop(v);
        v = 0;
    }
}

void AudioSource::SyncVoices(AudioBackend& backend) {
    // The exact comparison is meant to detect change, and an unchanged source costs nothing more.
    // The clip is not compared: a new one is heard at the next Play.
    if (volume == m_appliedVolume && pitch == m_appliedPitch && mute == m_appliedMute &&
        loop == m_appliedLoop)
        return;
    m_appliedVolume = volume;
    m_appliedPitch = pitch;
    m_appliedMute = mute;
    m_appliedLoop = loop;
    const VoiceSettings main = MainSettings();
    backend.Apply(m_voice, main);
    for (int i = 0; i < kMaxOneShots; ++i) {
        // Starts from the main gain each time, so the scale does not pile up: volume 0.8 with
        // scale 0.5 gives 0.4 at every sync.
        VoiceSettings s = main;
        s.gain *= m_oneShotScale[static_cast<size_t>(i)];
        s.loop = false;
        backend.Apply(m_oneShots[static_cast<size_t>(i)], s);
    }
}

// The strings are the names outside data uses, so they must stay the same even if a member is
// renamed.
void AudioSource::Reflect(Reflector& r) {
    r.Field("clip", &AudioSource::clip);
    r.Field("loop", &AudioSource::loop);
    r.Field("volume", &AudioSource::volume);
    r.Field("pitch", &AudioSource::pitch);
    r.Field("mute", &AudioSource::mute);
    r.Field("playOnAwake", &AudioSource::playOnAwake);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
    r.Method("Pause", &AudioSource::Pause);
    r.Method("UnPause", &AudioSource::UnPause);
}
