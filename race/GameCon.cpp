#include "race/GameCon.h"

#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnLocalizedString.h"
#include "foundation/PrefKeys.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/core/SaveWriter.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/services/OsBridge.h"
#include "race/BgManager.h"
#include "race/CameraFllow.h"
#include "race/CarManager.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "screens/BattleUICon.h"
#include "screens/CarUIIngameCon.h"
#include "screens/FailureUICon.h"
#include "screens/GameOverUICon.h"
#include "screens/PauseUICon.h"
#include "screens/RaceScreens.h"
#include "services/OrnAnalysis.h"
#include "services/PelNative.h"
#include "services/RaceRecordButton.h"

// Lists only the references supplied from outside. The four screens are left out because InitUI
// fills them, and the run's counters because they change during play.
void GameCon::Reflect(Reflector& r) {
    r.Field("uiCamera", &GameCon::uiCamera);
    r.Field("cameraFllow", &GameCon::cameraFllow);
    r.Field("bgManager", &GameCon::bgManager);
    r.Field("groundManager", &GameCon::groundManager);
    r.Field("carManager", &GameCon::carManager);
    r.Field("postProcessLayer", &GameCon::postProcessLayer);
}

void GameCon::Awake() {
    instance = Ref<GameCon>(this);
}

void GameCon::Start() {
    // Heard before the car hears it (the car subscribes as it is made, below) and posts the
    // failure, so the failure knows it came from a crash.
    OrnEvents::Instance().AddAction(OrnGameConfig::N_CarCollisionGround, this, &GameCon::OnCarCrash);
    InitUI();
    if (groundManager) {
        groundManager->InitData();
        if (!groundManager->loadError.empty())
            return AbandonRace(groundManager->loadError);
    }
    if (carManager) {
        carManager->InitData();
        if (!carManager->loadError.empty())
            return AbandonRace(carManager->loadError);
        if (battleUI)
            battleUI->ShowGhostGap(carManager->ghostGap.HasGhost());
    }
    if (bgManager)
        bgManager->InitData();
    auto& bus = OrnEvents::Instance();
    bus.AddAction(OrnGameConfig::N_GameComplete, this, &GameCon::GameComplete);
    bus.AddAction(OrnGameConfig::N_GameFailure, this, &GameCon::GameFailure);
    Physics::autoSimulation = false;
    gameTime = 0;
    starNumber = 0;
    bus.AddAction(OrnGameConfig::N_EatStar, this, &GameCon::OnEatStar);
    bus.AddAction(OrnGameConfig::N_GamePause, this, &GameCon::OnGamePause);
    bus.AddAction(OrnGameConfig::N_GameResume, &GameCon::OnGameResume);
    if (postProcessLayer)
        postProcessLayer->SetEnabled(GameData::Instance().isAnti);
    bus.AddAction(OrnGameConfig::N_ShowGameCarUI, this, &GameCon::OnShowGameCarUI);
    bus.AddAction(OrnGameConfig::N_HideGameCarUI, this, &GameCon::OnHideGameCarUI);
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayBgm(OrnGameConfig::E_BGM_GAME);
}

void GameCon::AbandonRace(const std::string& reason) {
    GameData& data = GameData::Instance();
    Debug::Log("GameCon: level " + data.RaceKeys().label + " cannot be raced: " + reason +
               "; back to the menu");
    // The player sees a toast over the menu; the reason is for the log, not for them.
    std::string tip = OrnLocalizedString::Instance().LocalizedString("LevelCannotLoad");
    OsBridge::Current().Toast(tip.empty() ? "This level could not be loaded." : tip, ToastLength::Long);
    isAbandoned = true;
    Physics::autoSimulation = false;
    if (battleUI)
        battleUI->HideUI();
    data.isShowSmallLevelUI = true;
    ClearSceneData::LoadLevel(OrnGameConfig::S_Main);
}

void GameCon::InitUI() {
    Component* camera = uiCamera.Get();
    if (GameObject* go = InstantiatePath("GameUI/BattleUI")) {
        battleUI = Ref<BattleUICon>(go->GetComponent<BattleUICon>());
        RaceScreens::SetCanvasCamera(*go, camera);
    }
    if (GameObject* go = InstantiatePath("GameUI/PauseUI")) {
        pauseUICon = Ref<PauseUICon>(go->GetComponent<PauseUICon>());
        RaceScreens::SetCanvasCamera(*go, camera);
    }
    if (GameObject* go = InstantiatePath("GameUI/CarUI"))
        if (pauseUICon)
            pauseUICon->carUIIngame = Ref<CarUIIngameCon>(go->GetComponent<CarUIIngameCon>());
    if (GameObject* go = InstantiatePath("GameUI/GameOverUI")) {
        gameOverUI = Ref<GameOverUICon>(go->GetComponent<GameOverUICon>());
        RaceScreens::SetCanvasCamera(*go, camera);
        // "Race the record", while online records are on.
        if (Transform* panel = go->transform()->Find("Panel"))
            RaceRecordButton::AttachTo(*panel->gameObject());
    }
    if (GameObject* go = InstantiatePath("GameUI/FailureUI")) {
        failureUICon = Ref<FailureUICon>(go->GetComponent<FailureUICon>());
        RaceScreens::SetCanvasCamera(*go, camera);
    }
}

void GameCon::FixedUpdate() {
    // Recorded even before the race starts, so StartGame can tell whether the current step's
    // FixedUpdate has already gone by.
    lastFixedStep = Time::timeAsDouble();
    if (isStartGame)
        TickClock();
}

void GameCon::TickClock() {
    gameTime += Time::fixedDeltaTime();
    m_hudDue = true;
}

void GameCon::Update() {
    // The HUD shows the figures of the frame's last racing step, once a frame, not once a step.
    if (!m_hudDue)
        return;
    m_hudDue = false;
    if (battleUI) {
        battleUI->UpdateTime(gameTime);
        battleUI->UpdateCarSpeed(carManager ? carManager->RoleSpeed() : 0.0f);
        if (carManager && carManager->ghostGap.HasGhost())
            battleUI->UpdateGap(carManager->ghostGap.gap());
    }
}

void GameCon::StartGame() {
    Physics::autoSimulation = true;
    gameTime = 0;
    isStartGame = true;
    // Started from inside a physics step after this step's FixedUpdate (the HUD samples the
    // keyboard there): the bodies move in this very step, so the clock counts it too.
    if (Time::inFixedTimeStep() && lastFixedStep == Time::timeAsDouble())
        TickClock();
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_StartGame);
    // The analytics count the shipped levels by number; a level of the player's own has none.
    if (OrnAnalysis* a = OrnAnalysis::Instance(); a && !GameData::Instance().IsOwnLevel())
        a->EventLevelStart(GameData::Instance().battleBigLv, GameData::Instance().battleSmallLv);
}

void GameCon::GameComplete() {
    // A wreck sliding over the line after a crash is no completion.
    if (isFailed)
        return;
    GameData& data = GameData::Instance();
    MapInfo* info = groundManager ? groundManager->GetMapInfo() : nullptr;
    const int curMedal = info ? info->GetMedalLevel(gameTime) : 0;
    const float nextTime = info ? info->NextMedalTime(curMedal) : 0.0f;
    if (battleUI)
        battleUI->HideUI();
    // The last gap to the ghost is taken at the line, before the results show it.
    if (carManager) {
        carManager->isStartGame = false;
        carManager->GapAtFinish();
    }
    if (gameOverUI) {
        gameOverUI->ShowUI();
        gameOverUI->GameOver(starNumber, starNumber > 2, gameTime, curMedal, curMedal + 1, nextTime);
        if (carManager)
            gameOverUI->ShowGhostGap(carManager->ghostGap);
    }
    Physics::autoSimulation = false;
    isStartGame = false;
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayEffect(OrnGameConfig::E_LevelComplete, 1.0f);
    if (!data.IsOwnLevel() && data.battleBigLv == 1 && data.battleSmallLv == 2 &&
        PlayerPrefs::GetInt(PrefKeys::UserEvalution, 0) <= 0) {
        if (PelNative* native = PelNative::Instance())
            native->ShowRateInApp();
        PlayerPrefs::SetInt(PrefKeys::UserEvalution, 1);
        if (OrnAnalysis* a = OrnAnalysis::Instance())
            a->EventCustom("Show_Review");
    }
    // A level of the player's own unlocks nothing (its grid is always open) and counts nowhere.
    if (!data.IsOwnLevel()) {
        if (OrnAnalysis* a = OrnAnalysis::Instance())
            a->EventLevelComplete(data.battleBigLv, data.battleSmallLv, starNumber, curMedal);
        if (data.battleSmallLv <= 7)
            PlayerPrefs::SetInt(PrefKeys::UnlockLevel(data.battleBigLv, data.battleSmallLv + 1), 1);
    }
    // The saves go to the writer thread in this order: the records (the leaderboard entry went
    // with the results screen's reports), then the replay. A kill between the two leaves the
    // records with an older ghost, never a ghost faster than the records know of. The frame
    // itself waits for no disk; the results screen shows when everything is on disk.
    PlayerPrefs::SaveIfDirty();
    if (carManager)
        carManager->SaveReplayFile();
    if (gameOverUI)
        gameOverUI->WatchSaves(SaveWriter::LastQueued());
}

void GameCon::OnCarCrash() {
    if (isStartGame)
        m_crashed = true;
}

Coroutine GameCon::CrashThenFailure() {
    Time::SetTimeScale(kCrashTimeScale);
    if (cameraFllow)
        cameraFllow->Shake(kCrashSlowMotionSeconds, kCrashShake);
    co_await WaitForSecondsRealtime{kCrashSlowMotionSeconds};
    // A pause in the meantime keeps its own time scale.
    if (Time::timeScale() == kCrashTimeScale)
        Time::SetTimeScale(1);
    if (failureUICon)
        failureUICon->ShowUI(true);
}

void GameCon::GameFailure() {
    const bool crash = m_crashed && !isFailed;
    isFailed = true;
    if (battleUI)
        battleUI->HideUI();
    if (crash)
        StartCoroutine(CrashThenFailure());
    else if (failureUICon)
        failureUICon->ShowUI(true);
    StopCameraFollow();
    isStartGame = false;
    if (carManager)
        carManager->GameFailure();
    if (OrnAnalysis* a = OrnAnalysis::Instance(); a && !GameData::Instance().IsOwnLevel())
        a->EventLevelFailure(GameData::Instance().battleBigLv, GameData::Instance().battleSmallLv);
}

// Reloading the active scene by name brings in a fresh controller, whose clock, stars and failure
// flag start from their defaults.
void GameCon::ReplayGame() {
    if (Scene* s = SceneManager::GetActiveScene())
        SceneManager::LoadScene(s->name());
}

void GameCon::UpdateCameraTarget(Transform* targetTran) {
    if (cameraFllow)
        cameraFllow->UpdateTargetFollow(targetTran);
}

void GameCon::StopCameraFollow() {
    if (cameraFllow)
        cameraFllow->isFollow = false;
}

void GameCon::OnEatStar() {
    starNumber += 1;
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayEffect(OrnGameConfig::E_Star, 1.0f);
}

// isStartGame and gameTime are not touched, so the run carries on from the same figures once
// OnGameResume puts the scale back to 1.
void GameCon::OnGamePause() {
    Time::SetTimeScale(0);
    if (pauseUICon)
        pauseUICon->ShowUI(true);
}

void GameCon::OnGameResume(const PelArg&) {
    Time::SetTimeScale(1);
}

// With isAnti off, Start has already disabled the layer, so there is nothing to suspend.
void GameCon::OnShowGameCarUI() {
    if (!GameData::Instance().isAnti)
        return;
    if (postProcessLayer)
        postProcessLayer->SetEnabled(false);
    if (cameraFllow)
        cameraFllow->EnablePostProcess(false);
}

// The same test matters more here: without it, closing the car screen would switch on
// post-processing that the setting keeps off.
void GameCon::OnHideGameCarUI() {
    if (!GameData::Instance().isAnti)
        return;
    if (postProcessLayer)
        postProcessLayer->SetEnabled(true);
    if (cameraFllow)
        cameraFllow->EnablePostProcess(true);
}

void GameCon::OnDestroy() {
    // Cleared only if it still points here, because another controller's Awake may have taken the
    // slot already.
    if (instance.Get() == this)
        instance.Reset();
    // The simulation switch is global, so a race left before its start or after its finish would
    // otherwise leave the next scene without physics.
    Physics::autoSimulation = true;
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->StopBGM();
}
