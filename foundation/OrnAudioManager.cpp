#include "foundation/OrnAudioManager.h"

#include "foundation/PrefKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClipLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Resources.h"

#include <filesystem>
#include <typeinfo>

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
    m_musicLoads.clear();
    m_musicLabels.clear();
    // A played game decodes music on workers from here on, so its first frames wait for none
    // of it; runs that must be the same every time (tests, scripts, benchmarks, counted frames)
    // decode a track where it is first played, with no thread competing with the frames.
    const Engine* engine = Engine::Current();
    const auto policy =
        engine && !engine->options().waitForBackgroundLoads ? std::launch::async : std::launch::deferred;
    for (const std::string& path : Resources::ListAssets(typeid(AudioClip), "Sounds/BGM")) {
        const std::string file = Resources::FindFile(typeid(AudioClip), path);
        const std::string name = path.substr(path.rfind('/') + 1);
        dicBGM[name] = nullptr;
        m_musicLabels[name] = path + std::filesystem::path(file).extension().string();
        m_musicLoads[name] = std::async(policy, [file] {
            MusicLoad load;
            load.clip = AudioClipLoader::LoadFile(file, load.error, /*stream=*/true);
            return load;
        });
    }
    source->loop = true;
    isInit = true;
}

void OrnAudioManager::PlayBgm(std::string_view bgmName) {
    AudioSource* source = audioSource.Get();
    if (!source)
        return;
    std::shared_ptr<AudioClip> clip = Music(bgmName);
    if (!clip)
        ReportMissing("music", bgmName);
    source->clip = clip;
    if (isMusicOn && source->clip)
        source->Play();
}

std::shared_ptr<AudioClip> OrnAudioManager::Music(std::string_view name) {
    auto it = dicBGM.find(name);
    if (it == dicBGM.end())
        return nullptr;
    if (auto load = m_musicLoads.find(name); load != m_musicLoads.end()) {
        MusicLoad done = load->second.get(); // usually finished long before it is asked for
        m_musicLoads.erase(load);
        const std::string& label = m_musicLabels[std::string(name)]; // "Sounds/BGM/GameBG.ogg"
        if (done.clip)
            done.clip->SetResourcePath(label.substr(0, label.rfind('.')));
        else
            Debug::Log("AudioClip '" + label + "': " + done.error);
        it->second = done.clip;
    }
    return it->second;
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
