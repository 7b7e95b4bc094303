#include "foundation/OrnAudioManager.h"

#include "foundation/PrefKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Resources.h"

void OrnAudioManager::Initial() {
    if (isInit)
        return;
    isMusicOn = PlayerPrefs::GetInt(PrefKeys::IsMusicOn, 1) > 0;
    isSoundOn = PlayerPrefs::GetInt(PrefKeys::IsSoundOn, 1) > 0;
    AudioSource* source = gameObject()->AddComponent<AudioSource>();
    source->playOnAwake = false;
    audioSource = Ref<AudioSource>(source);
    dicEffect.clear();
    dicBGM.clear();
    // In the order the folder lists them; a later clip of the same name replaces an earlier one.
    for (const auto& clip : Resources::LoadAll<AudioClip>("Sounds/Effect"))
        dicEffect[clip->name()] = clip;
    for (const auto& clip : Resources::LoadAll<AudioClip>("Sounds/BGM"))
        dicBGM[clip->name()] = clip;
    source->loop = true;
    isInit = true;
}

void OrnAudioManager::PlayBgm(std::string_view bgmName) {
    AudioSource* source = audioSource.Get();
    if (!source)
        return;
    auto it = dicBGM.find(bgmName);
    if (it == dicBGM.end())
        ReportMissing("music", bgmName);
    source->clip = it == dicBGM.end() ? nullptr : it->second;
    if (isMusicOn && source->clip)
        source->Play();
}

void OrnAudioManager::StopBGM() {
    if (AudioSource* source = audioSource.Get())
        source->Stop();
}

void OrnAudioManager::PlayEffect(std::string_view effectName, float volume) {
    PlayEffect(audioSource.Get(), effectName, volume);
}

void OrnAudioManager::PlayEffect(AudioSource* targetAudio, std::string_view effectName, float volume) {
    if (!isSoundOn)
        return;
    auto it = dicEffect.find(effectName);
    if (it == dicEffect.end()) {
        ReportMissing("effect", effectName);
        return;
    }
    if (targetAudio)
        targetAudio->PlayOneShot(it->second, volume);
}

std::shared_ptr<AudioClip> OrnAudioManager::GetEffectClip(std::string_view effectName) const {
    auto it = dicEffect.find(effectName);
    return it == dicEffect.end() ? nullptr : it->second;
}

void OrnAudioManager::OnOffMusic() {
    isMusicOn = !isMusicOn;
    PlayerPrefs::SetInt(PrefKeys::IsMusicOn, isMusicOn ? 1 : 0);
    AudioSource* source = audioSource.Get();
    if (!source)
        return;
    if (isMusicOn) {
        if (source->clip)
            source->Play();
    } else {
        source->Stop();
    }
}

void OrnAudioManager::OnOffSound() {
    isSoundOn = !isSoundOn;
    PlayerPrefs::SetInt(PrefKeys::IsSoundOn, isSoundOn ? 1 : 0);
}

void OrnAudioManager::ReportMissing(std::string_view kind, std::string_view name) {
    // Shipped content names only clips it has; say so once per name if that ever breaks.
    if (m_reported.insert(std::string(kind) + "/" + std::string(name)).second)
        Debug::Log("OrnAudioManager: no " + std::string(kind) + " clip named \"" + std::string(name) + "\"");
}
