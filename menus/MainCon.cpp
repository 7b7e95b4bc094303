/*
 * Wires the menu scene together: the other screens call it through the static instance to open
 * settings or help, and it forwards each call to the screen it references. Start reads one-shot
 * flags from GameData to decide which list to reopen, so GameData is initialised earlier, in
 * Awake.
 */
#include "menus/MainCon.h"

#include "foundation/GameData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "menus/CarUICon.h"
#include "menus/HelpUICon.h"
#include "menus/LevelUICon.h"
#include "menus/SetUICon.h"
#include "platform/core/Reflector.h"
#include "platform/render/PostProcessLayer.h"

void MainCon::Reflect(Reflector& r) {
    r.Field("levelUICon", &MainCon::levelUICon);
    r.Field("carUICon", &MainCon::carUICon);
    r.Field("setUICon", &MainCon::setUICon);
    r.Field("helpUICon", &MainCon::helpUICon);
    r.Field("postProcessLayer", &MainCon::postProcessLayer);
    r.Method("ShowLevelUI", &MainCon::ShowLevelUI);
    r.Method("ShowSetUI", &MainCon::ShowSetUI);
    r.Method("ShowHelpUI", &MainCon::ShowHelpUI);
}

void MainCon::Awake() {
    instance = this;
    GameData::Instance().Initial();
}

void MainCon::Start() {
    GameData& data = GameData::Instance();
    if (data.isShowBigLevelUI) {
        ShowLevelUI();
        // Cleared once used, so a later start of this scene does not reopen the list unless the
        // flag is set again.
        data.isShowBigLevelUI = false;
    }
    // If both flags are set, this runs last and the level grid ends up in front of the chapter
    // list.
    if (data.isShowSmallLevelUI) {
        if (levelUICon)
            levelUICon->ShowSmallUI();
        data.isShowSmallLevelUI = false;
    }
    // The event is posted only when the setting changes, so the stored value has to be applied
    // once by hand.
    ApplyAnti();
    OrnEvents::Instance().AddAction(OrnGameConfig::N_ChangeAnti, this, &MainCon::ApplyAnti);
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayBgm(OrnGameConfig::E_BGM_MAIN);
}

void MainCon::OnDestroy() {
    if (instance == this)
        instance.Reset();
    if (OrnAudioManager* audio = OrnAudioManager::Existing())
        audio->StopBGM();
}

void MainCon::ApplyAnti() {
    if (postProcessLayer)
        postProcessLayer->SetEnabled(GameData::Instance().isAnti);
}

void MainCon::ShowLevelUI() {
    if (levelUICon)
        levelUICon->ShowUI(true);
}

void MainCon::ShowSetUI() {
    if (setUICon)
        setUICon->ShowUI(true);
}

void MainCon::ShowHelpUI(bool isLv) {
    if (helpUICon)
        helpUICon->ShowUI(isLv);
}
