/*
 * Imitates playback by arithmetic: each sound occupies one slot of a fixed array, and Advance
 * moves its cursor by elapsed time until it wraps or the slot is freed. Callers hold ids made of a
 * slot and a generation, and each call that takes an id looks it up through Find, so an ended
 * sound needs no notice to its owner. Render writes silence and moves the same cursors, so time
 * passes through either call.
 */
#include "platform/audio/NullAudioBackend.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Debug.h"

#include <algorithm>
#include <cmath>

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) {
    const int slot = SlotOf(voice);
    if (slot < 0)
        return nullptr;
    Voice& v = m_voices[static_cast<size_t>(slot)];
    // The generation must match too: an id kept after its sound ended must not reach the sound
    // that took the slot next.
    return v.clip && v.generation == GenerationOf(voice) ? &v : nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) const {
    return const_cast<NullAudioBackend*>(this)->Find(voice);
}

// Moving the generation on here makes old ids stale at once. The settings can stay, as Play
// overwrites them.
void NullAudioBackend::Release(Voice& v) {
    v.clip.reset();
    v.paused = false;
    v.cursor = 0;
    v.generation = NextGeneration(v.generation);
}

VoiceId NullAudioBackend::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
    if (!clip)
        return 0;
    for (size_t i = 0; i < m_voices.size(); ++i) {
        Voice& v = m_voices[i];
        if (v.clip)
            continue;
        v.clip = std::move(clip);
        v.settings = settings;
        v.settings.pitch = ClampPitch(settings.pitch);
        v.settings.gain = ClampGain(settings.gain);
        v.cursor = 0;
        v.paused = false;
        return MakeVoiceId(static_cast<int>(i), v.generation);
    }
    if (!m_reportedFull) {
        m_reportedFull = true;
        Debug::Log("Audio: all " + std::to_string(kMaxVoices) + " voices are busy; a sound was dropped");
    }
    return 0;
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice))
        Release(*v);
}

void NullAudioBackend::SetPaused(VoiceId voice, bool paused) {
    if (Voice* v = Find(voice))
        v->paused = paused;
}

// The cursor and pause are left alone, so a voice whose loop is turned off plays on to the end of
// its current pass.
void NullAudioBackend::Apply(VoiceId voice, const VoiceSettings& settings) {
    if (Voice* v = Find(voice)) {
        v->settings.gain = ClampGain(settings.gain);
        v->settings.pitch = ClampPitch(settings.pitch);
        v->settings.loop = settings.loop;
    }
}

VoiceState NullAudioBackend::State(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (!v)
        return VoiceState::Stopped;
    return v->paused ? VoiceState::Paused : VoiceState::Playing;
}

double NullAudioBackend::Time(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->cursor : 0.0;
}

int NullAudioBackend::activeVoices() const {
    // Paused voices count, since they still hold their slots.
    return static_cast<int>(
        std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.clip; }));
}

void NullAudioBackend::Advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(seconds > 0))
        return;
    for (Voice& v : m_voices) {
        if (!v.clip || v.paused)
            continue;
        const double length = v.clip->length();
        v.cursor += seconds * v.settings.pitch;
        if (v.cursor < length)
            continue;
        if (v.settings.loop)
            v.cursor = std::fmod(v.cursor, length);
        else
            Release(v);
    }
}

bool NullAudioBackend::Render(float* out, int frames) {
    if (frames <= 0)
        return true;
    std::fill(out, out + static_cast<size_t>(frames) * kRenderChannels, 0.0f);
    Advance(static_cast<double>(frames) / kRenderFrequency);
    return true;
}
