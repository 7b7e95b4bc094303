/*
 * Runs the race HUD both ways: player input goes out as OrnEvents posts, and race state comes back
 * through direct update calls and bus handlers. Start launches SetUp, which registers the
 * handlers, writes the first clock and level text and, at the end of the frame, records where the
 * pedals rest. FixedUpdate then posts steering, plus throttle and brake when keys or a pad drive;
 * touch throttle comes from the pedal handlers. isGamePause ties the pause button, FixedUpdate and
 * the resume event together. The clock, speed and gap labels remember their last rounded value, so
 * frequent calls rarely build text.
 */
#include "screens/BattleUICon.h"

#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnGlobal.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "race/GhostGap.h"
#include "screens/RaceScreens.h"
#include "screens/RecommendUI.h"

#include <cmath>

void BattleUICon::Reflect(Reflector& r) {
    r.Field("enlargeBtn", &BattleUICon::enlargeBtn);
    r.Field("narrowBtn", &BattleUICon::narrowBtn);
    r.Field("mainBtn", &BattleUICon::mainBtn);
    r.Field("pauseBtn", &BattleUICon::pauseBtn);
    r.Field("levelText", &BattleUICon::levelText);
    r.Field("timeText", &BattleUICon::timeText);
    r.Field("carSpeedText", &BattleUICon::carSpeedText);
    r.Field("starsObj", &BattleUICon::starsObj);
    r.Field("recommendUI", &BattleUICon::recommendUI);
    r.Field("rectSpeedUp", &BattleUICon::rectSpeedUp);
    r.Field("rectSpeedBack", &BattleUICon::rectSpeedBack);
    r.Field("touchControls", &BattleUICon::touchControls);
    r.Field("gapObj", &BattleUICon::gapObj);
    r.Field("gapText", &BattleUICon::gapText);
    r.Method("OnClickOil", &BattleUICon::OnClickOil);
    r.Method("OnClickBrake", &BattleUICon::OnClickBrake);
    r.Method("OnClickEnlargeMap", &BattleUICon::OnClickEnlargeMap);
    r.Method("OnClickNarrowMap", &BattleUICon::OnClickNarrowMap);
    r.Method("OnClickPauseBtn", &BattleUICon::OnClickPauseBtn);
    r.Method("OnClickMain", &BattleUICon::OnClickMain);
    r.Method("OnClickRecommend", &BattleUICon::OnClickRecommend);
}

void BattleUICon::Start() {
    StartCoroutine(SetUp());
}

Coroutine BattleUICon::SetUp() {
    OrnGlobal* global = OrnGlobal::Instance();
    isMobile = global && global->isMobile;
    if (GameObject* pedals = touchControls.Get())
        pedals->SetActive(isMobile);
    starNum = 0;
    auto& bus = OrnEvents::Instance();
    bus.AddAction(OrnGameConfig::N_EatStar, this, &BattleUICon::OnEatStar);
    bus.AddAction(OrnGameConfig::N_StartGame, this, &BattleUICon::OnStartGame);
    bus.AddAction(OrnGameConfig::N_GameResume, this, &BattleUICon::OnGameResume);
    // m_shownTime starts at -1, so this 0 counts as a change and the label is written before the
    // race runs.
    UpdateTime(0);
    GameData& data = GameData::Instance();
    RaceScreens::SetText(levelText.Get(), data.RaceKeys().label);
    // A count of 3 or more opens the car offer and drops back to 0, so the next offer needs the
    // count to climb past 2 again.
    if (data.failureForCollision > 2) {
        if (recommendUI)
            recommendUI->ShowUI();
        data.failureForCollision = 0;
    }
    // The press handlers offset the pedals from the points stored below, not from where they
    // currently are, so repeated presses cannot add up.
    co_await EndOfFrame{};
    if (rectSpeedUp)
        speedUpOPos = rectSpeedUp->anchoredPosition;
    if (rectSpeedBack)
        speedBackOPos = rectSpeedBack->anchoredPosition;
}

// Compares whole hundredths before building text: 12.341 and 12.343 both round to 1234, so the
// second call ends after one rounding.
void BattleUICon::UpdateTime(float _time) {
    const long long shown = std::llround(static_cast<double>(_time) * 100.0);
    if (shown == m_shownTime)
        return;
    m_shownTime = shown;
    RaceScreens::SetText(timeText.Get(), RaceScreens::Fixed(_time, 2));
}

// Works as UpdateTime does, in whole units: 87.6 and 88.3 both round to 88, and the label is left
// alone between them.
void BattleUICon::UpdateCarSpeed(float sp) {
    const long long shown = std::llround(static_cast<double>(sp));
    if (shown == m_shownSpeed)
        return;
    m_shownSpeed = shown;
    RaceScreens::SetText(carSpeedText.Get(), RaceScreens::Fixed(sp, 0) + "Km/h");
}

void BattleUICon::ShowGhostGap(bool hasGhost) {
    if (gapObj)
        gapObj->SetActive(hasGhost);
    // Forgets the last gap, so the 0 passed below is written even if 0 was also the last value
    // shown.
    m_gapShown = false;
    if (hasGhost)
        UpdateGap(0);
}

void BattleUICon::UpdateGap(float gap) {
    // Rounded as the label rounds it.
    const long long shown = std::lround(gap * 100.0f);
    // A gap can be negative, so no number is free to mean "nothing shown yet": -0.01 rounds to -1,
    // the clock's start value. The separate flag carries that meaning instead.
    if (m_gapShown && shown == m_shownGap)
        return;
    m_gapShown = true;
    m_shownGap = shown;
    RaceScreens::SetText(gapText.Get(), GhostGap::LabelText(gap));
    if (gapText)
        gapText->color = GhostGap::LabelColor(gap);
}

void BattleUICon::OnClickOil(bool isOil) {
    const float v = isOil ? 1.0f : 0.0f;
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, v);
    // A pressed pedal sits 10 units below its rest point. On release v is 0, which both ends the
    // throttle and puts the pedal back.
    if (rectSpeedUp)
        rectSpeedUp->anchoredPosition = speedUpOPos + Vector2(0, -10 * v);
}

// The brake pedal shares the throttle event and sends -1; N_CarBrake is posted for the keyboard,
// in FixedUpdate. Since v is negative here, 10 * v moves the pedal down by 10, just as -10 * v
// does in OnClickOil.
void BattleUICon::OnClickBrake(bool isBrake) {
    const float v = isBrake ? -1.0f : 0.0f;
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, v);
    if (rectSpeedBack)
        rectSpeedBack->anchoredPosition = speedBackOPos + Vector2(0, 10 * v);
}

void BattleUICon::OnClickEnlargeMap() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EnlargeMap);
    if (enlargeBtn)
        enlargeBtn->SetActive(false);
    if (narrowBtn)
        narrowBtn->SetActive(true);
}

void BattleUICon::OnClickNarrowMap() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_NarrowMap);
    if (enlargeBtn)
        enlargeBtn->SetActive(true);
    if (narrowBtn)
        narrowBtn->SetActive(false);
}

void BattleUICon::OnClickPauseBtn() {
    // FixedUpdate posts nothing while this is set; OnGameResume clears it when N_GameResume
    // arrives.
    isGamePause = true;
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GamePause);
}

void BattleUICon::OnClickMain() {
    GameData::Instance().isShowSmallLevelUI = true;
    ClearSceneData::LoadLevel(OrnGameConfig::S_Main);
}

void BattleUICon::OnClickRecommend() {
    if (recommendUI)
        recommendUI->HideUI();
    GameData& data = GameData::Instance();
    data.IsRecommendCar = true;
    data.RecommendCarID = recommendUI ? recommendUI->recommendID : 0;
    data.SetBattleCar(data.RecommendCarID);
    // Posted last, when GameData already holds the new car, so a listener that looks there finds
    // the recommended one.
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_ChangeCar_InGame);
}

void BattleUICon::OnEatStar() {
    // The bound keeps starNum from passing the number of icons: with three icons, a fourth star
    // changes nothing. An unset icon still counts, so later stars keep their own places.
    if (starNum < static_cast<int>(starsObj.size())) {
        if (starsObj[static_cast<size_t>(starNum)])
            starsObj[static_cast<size_t>(starNum)]->SetActive(true);
        ++starNum;
    }
}

void BattleUICon::OnStartGame() {
    if (enlargeBtn)
        enlargeBtn->SetActive(false);
    if (narrowBtn)
        narrowBtn->SetActive(false);
    if (recommendUI)
        recommendUI->HideUI();
}

void BattleUICon::FixedUpdate() {
    if (isGamePause)
        return;
    auto& bus = OrnEvents::Instance();
    // Touch play posts steering alone here, because the pedals send the throttle as they are
    // pressed and released. Tilt is clamped, so a hard shake of 1.4 steers as 1.
    if (isMobile) {
        carRotationForce = Mathf::Clamp(Input::acceleration().x, -1.0f, 1.0f);
    } else {
        carRotationForce = Input::GetAxis("Horizontal");
        bus.PostEvent(OrnGameConfig::N_CarOil, Input::GetAxis("Vertical"));
        bus.PostEvent(OrnGameConfig::N_CarBrake, Input::GetKey(KeyCode::X));
    }
    bus.PostEvent(OrnGameConfig::N_CarRotationForce, carRotationForce);
}
