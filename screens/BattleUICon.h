#pragma once
// The race HUD: turns touches, tilt or the keyboard into the driver's input events, shows the
// level, the clock, the speed and the stars, and offers the map view, pause, home and the
// recommended car.

#include "foundation/PelArg.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "screens/CanvasCon.h"

#include <vector>

class RecommendUI;
class RectTransform;
class Reflector;
class Text;

class BattleUICon : public CanvasCon {
public:
    Ref<GameObject> enlargeBtn;
    Ref<GameObject> narrowBtn;
    Ref<GameObject> mainBtn;
    Ref<GameObject> pauseBtn;
    Ref<Text> levelText;
    Ref<Text> timeText;
    Ref<Text> carSpeedText;
    bool isMobile = false;
    float carOil = 0;
    float carRotationForce = 0;
    bool isCarBrake = false;
    std::vector<Ref<GameObject>> starsObj;
    int starNum = 0;
    bool isGamePause = false;
    Ref<RecommendUI> recommendUI;
    Ref<RectTransform> rectSpeedUp;
    Ref<RectTransform> rectSpeedBack;
    Vector2 speedUpOPos;
    Vector2 speedBackOPos;
    // The on-screen pedals: shown for touch play only; keys and the gamepad drive otherwise.
    Ref<GameObject> touchControls;
    // The time gap to the ghost ("−0.42" green ahead, "+1.10" red behind): its badge, shown only
    // when a ghost races, and its label.
    Ref<GameObject> gapObj;
    Ref<Text> gapText;

    void Start() override;
    void FixedUpdate() override;

    void UpdateTime(float _time);
    void UpdateCarSpeed(float sp);
    // Whether a ghost races: the gap's badge shows, level with it (±0.00) until the first mark.
    void ShowGhostGap(bool hasGhost);
    // The latest gap in seconds, player minus ghost; formatted only when its hundredths change.
    void UpdateGap(float gap);
    void OnClickOil(bool isOil);
    void OnClickBrake(bool isBrake);
    void OnClickEnlargeMap();
    void OnClickNarrowMap();
    void OnClickPauseBtn();
    void OnClickMain();
    void OnClickRecommend();

    static void Reflect(Reflector& r);

private:
    Coroutine SetUp();
    void OnEatStar();
    void OnStartGame();
    void OnGameResume() { isGamePause = false; }

    // What the clock and the speedometer show, in their last digits: text is formatted only
    // when that changes.
    long long m_shownTime = -1;
    long long m_shownSpeed = -1;
    long long m_shownGap = 0;
    bool m_gapShown = false;
};
