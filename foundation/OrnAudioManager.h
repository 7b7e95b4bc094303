#pragma once
// Music and sound effects by name. One looping source on the manager's own object carries the
// music; effects are one-shots mixed over it. The player's music and sound switches live in
// the preference store.

#include "foundation/OrnSingletonMono.h"
#include "platform/core/Ref.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

class AudioClip;
class AudioSource;
class Reflector;

class OrnAudioManager : public OrnSingletonMono<OrnAudioManager> {
public:
    bool isMusicOn = true;
    bool isSoundOn = true;
    Ref<AudioSource> audioSource;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> dicEffect;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> dicBGM;
    bool isInit = false;

    bool IsMusicOn() const { return isMusicOn; }
    bool IsSoundOn() const { return isSoundOn; }

    void Initial() override;
    void PlayBgm(std::string_view bgmName);
    void StopBGM();
    void PlayEffect(std::string_view effectName, float volume = 1.0f);
    void PlayEffect(AudioSource* targetAudio, std::string_view effectName, float volume = 1.0f);
    std::shared_ptr<AudioClip> GetEffectClip(std::string_view effectName) const;
    void OnOffMusic();
    void OnOffSound();

    static void Reflect(Reflector& /*r*/) {}

private:
    void ReportMissing(std::string_view kind, std::string_view name);
    std::set<std::string> m_reported;
};
