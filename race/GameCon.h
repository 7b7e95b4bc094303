#pragma once
// The controller of a race scene: builds the race (screens, map, car and ghost, background),
// holds physics until the first decisive input, runs the race clock in simulated time, counts
// stars, and ends the race at the finish (results, records, replay, next level) or at a crash.

#include "foundation/PelArg.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"

#include <string>

class BattleUICon;
class BgManager;
class CameraFllow;
class CarManager;
class FailureUICon;
class GameOverUICon;
class GroundManager;
class PauseUICon;
class Reflector;

class GameCon : public Component {
public:
    static GameCon* Instance() { return instance.Get(); }

    Ref<Component> uiCamera; // the camera that draws the race screens
    Ref<CameraFllow> cameraFllow;
    Ref<BgManager> bgManager;
    Ref<GroundManager> groundManager;
    Ref<CarManager> carManager;
    Ref<BattleUICon> battleUI;
    Ref<GameOverUICon> gameOverUI;
    Ref<FailureUICon> failureUICon;
    Ref<PauseUICon> pauseUICon;
    bool isStartGame = false;
    float gameTime = 0;
    int starNumber = 0;
    Ref<Component> postProcessLayer; // the post-processing layer on this object, if any
    // Set when the run has failed: a finish reached by the wreck afterwards is no completion.
    bool isFailed = false;
    // Set when the level's content cannot be raced and the scene is on its way back to the menu.
    bool isAbandoned = false;

    float GameTime() const { return gameTime; }

    // A body crash has weight: the world runs slowly for a moment (real seconds, at this time
    // scale), the camera shakes, and only then the failure screen comes. The race has ended at
    // the crash all the same: the clock stopped and nothing is saved.
    static constexpr float kCrashSlowMotionSeconds = 0.4f;
    static constexpr float kCrashTimeScale = 0.3f;
    static constexpr float kCrashShake = 0.35f; // metres

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

    void StartGame();
    void GameComplete();
    void GameFailure();
    void ReplayGame();
    void UpdateCameraTarget(Transform* targetTran);
    void StopCameraFollow();
    void InitUI();

    static void Reflect(Reflector& r);

private:
    // Content that cannot be raced: one line saying why, and back to the menu's level grid.
    void AbandonRace(const std::string& reason);
    // Advances the clock by one physics step; the HUD shows it at the frame's Update.
    void TickClock();
    void OnEatStar();
    void OnGamePause();
    // One handler shared by every race scene ever loaded: it is not bound to this controller.
    static void OnGameResume(const PelArg&);
    void OnShowGameCarUI();
    void OnCarCrash();
    Coroutine CrashThenFailure();
    bool m_crashed = false; // the body hit something (the fall out of the world is silent)
    void OnHideGameCarUI();

    static inline Ref<GameCon> instance;
    // The fixed time of the last physics step whose FixedUpdate ran here (-1 before any).
    double lastFixedStep = -1;
    bool m_hudDue = false; // a racing step ran since the HUD was last given its figures
};
