/*
 * Runs the settings screen, where each switch is a pair of objects of which one is visible. Start
 * sets both pairs from the stored state, and the clicks then keep them in step. The music clicks
 * go straight to the audio manager, while the post-processing clicks store the flag in GameData
 * and post an event that MainCon listens to.
 */
#include "menus/SetUICon.h"

#include "foundation/GameData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/PelNative.h"

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    if (go)
        go->SetActive(on);
}
} // namespace

void SetUICon::Reflect(Reflector& r) {
    r.Field("musicOnObj", &SetUICon::musicOnObj);
    r.Field("musicOffObj", &SetUICon::musicOffObj);
    r.Field("antiOnObj", &SetUICon::antiOnObj);
    r.Field("antiOffObj", &SetUICon::antiOffObj);
    r.Method("OnClickBack", &SetUICon::OnClickBack);
    r.Method("OnClickMusicOn", &SetUICon::OnClickMusicOn);
    r.Method("OnClickMusicOff", &SetUICon::OnClickMusicOff);
    r.Method("OnClickAntiOn", &SetUICon::OnClickAntiOn);
    r.Method("OnClickAntiOff", &SetUICon::OnClickAntiOff);
    r.Method("OnClickRank", &SetUICon::OnClickRank);
    r.Method("OnClickEvalution", &SetUICon::OnClickEvalution);
    r.Method("OnClickShare", &SetUICon::OnClickShare);
}

void SetUICon::Start() {
    const OrnAudioManager* audio = OrnAudioManager::Instance();
    // Without an audio manager the music counts as on, so one button of the pair is still shown.
    const bool musicOn = audio ? audio->isMusicOn : true;
    Show(musicOnObj, musicOn);
    Show(musicOffObj, !musicOn);
    ShowAnti();
}

void SetUICon::ShowUI(bool isShow) {
    gameObject()->SetActive(isShow);
}

// This is the button visible while music is on, so clicking it turns music off. OnOffMusic is not
// told which state is wanted, and both music clicks make the same call, so the visible button has
// to match the manager's state beforehand.
void SetUICon::OnClickMusicOn() {
    Show(musicOnObj, false);
    Show(musicOffObj, true);
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->OnOffMusic();
}

void SetUICon::OnClickMusicOff() {
    Show(musicOnObj, true);
    Show(musicOffObj, false);
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->OnOffMusic();
}

void SetUICon::ChangeAnti(bool isEnable) {
    GameData::Instance().SetIsAnti(isEnable);
    // The flag must be stored before this event goes out, because MainCon's handler takes no value
    // from it and reads isAnti from GameData.
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_ChangeAnti);
    ShowAnti();
}

void SetUICon::ShowAnti() {
    const bool on = GameData::Instance().isAnti;
    Show(antiOnObj, on);
    Show(antiOffObj, !on);
}

void SetUICon::OnClickRank() {
    if (OrnGameCenter* gc = OrnGameCenter::Instance())
        gc->ShowLeaderboardUI();
}

void SetUICon::OnClickEvalution() {
    if (PelNative* native = PelNative::Instance())
        native->AppEvalution(OrnGameConfig::android_AppID());
    if (OrnAnalysis* analysis = OrnAnalysis::Instance())
        analysis->EventCustom("Click_Review_Setting");
}

void SetUICon::OnClickShare() {
    if (PelNative* native = PelNative::Instance())
        native->NativeShare(OrnGameConfig::ShareText_android());
    if (OrnAnalysis* analysis = OrnAnalysis::Instance())
        analysis->EventCustom("Click_Share_Setting");
}
