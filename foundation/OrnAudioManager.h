#pragma once
// Music and sound effects by name. One looping source on the manager's own object carries the
// music; effects are one-shots mixed over it. The player's music and sound switches live in
// the preference store.

#include "foundation/OrnSingletonMono.h"
#include "platform/core/Ref.h"

#include <future>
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
    struct MusicLoad {
        std::shared_ptr<AudioClip> clip;
        std::string error;
    };
    void ReportMissing(std::string_view kind, std::string_view name);
    // A track of dicBGM, taken from its worker the first time it is asked for (null when it
    // could not be read, which the log then says once).
    std::shared_ptr<AudioClip> Music(std::string_view name);
    // Music decodes on workers from Initial on: the tracks are the big clips, and nothing the
    // first frames draw needs them.
    std::map<std::string, std::future<MusicLoad>, std::less<>> m_musicLoads;
    std::map<std::string, std::string, std::less<>> m_musicLabels; // their files, as the log names them
    std::set<std::string> m_reported;
};
