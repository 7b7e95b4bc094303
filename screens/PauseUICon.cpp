/*
 * Offers the ways out of a pause and reports them to the rest of the race through OrnEvents,
 * GameCon or a scene load. Continue hides the screen and posts the resume event; hiding alone
 * resumes nothing. The screen can also be hidden from elsewhere, through the event Start
 * subscribes to.
 */
#include "screens/PauseUICon.h"

#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "race/GameCon.h"
#include "screens/CarUIIngameCon.h"
#include "services/OrnAdmob.h"

void PauseUICon::Reflect(Reflector& r) {
    r.Method("OnClickContinueBtn", &PauseUICon::OnClickContinueBtn);
    r.Method("OnClickReplayBtn", &PauseUICon::OnClickReplayBtn);
    r.Method("OnClickBackMainBtn", &PauseUICon::OnClickBackMainBtn);
    r.Method("OnClickCarStoreBtn", &PauseUICon::OnClickCarStoreBtn);
}

void PauseUICon::Start() {
    OrnEvents::Instance().AddAction(OrnGameConfig::N_Hide_PauseUI, this, &PauseUICon::OnHidePauseUI);
}

void PauseUICon::ShowUI(bool isShow) {
    gameObject()->SetActive(isShow);
}

void PauseUICon::OnClickContinueBtn() {
    ShowUI(false);
    // BattleUICon clears its pause flag on this event; until then it posts no steering.
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameResume);
}

void PauseUICon::OnClickReplayBtn() {
    if (GameCon* gc = GameCon::Instance())
        gc->ReplayGame();
}

void PauseUICon::OnClickBackMainBtn() {
    GameData::Instance().isShowSmallLevelUI = true;
    ClearSceneData::LoadLevel(OrnGameConfig::S_Main);
}

// The pause screen is not hidden here; listeners get the event first, then the car screen is
// activated if it is set.
void PauseUICon::OnClickCarStoreBtn() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_ShowGameCarUI);
    if (carUIIngame)
        carUIIngame->ShowUI(true);
}

void PauseUICon::OnDestroy() {
    // Whichever way the race is left, the next scene must not start frozen.
    Time::SetTimeScale(1);
    // Uses the ad service only if an object is already there, and does so after the time scale is
    // back to 1.
    if (OrnAdmob* ad = OrnAdmob::Existing())
        ad->ShowInterstitialRandom(0.8f);
}
