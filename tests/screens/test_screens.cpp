// The race screens: what the HUD shows and posts, and the results screen's records.

#include "tests/race/RaceFixture.h"

#include "foundation/OrnAudioManager.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGlobal.h"
#include "foundation/OrnLocalizedString.h"
#include "foundation/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UISprite.h"
#include "race/CameraFllow.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "screens/BattleUICon.h"
#include "screens/ButtonAction.h"
#include "screens/CarUIIngameCon.h"
#include "screens/FailureUICon.h"
#include "screens/FirstRaceHint.h"
#include "screens/GameOverUICon.h"
#include "screens/GapPlot.h"
#include "screens/PauseUICon.h"
#include "screens/RaceScreens.h"
#include "screens/RecommendUI.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {
std::vector<float> g_oil;
void RecordOil(const PelArg& a) {
    g_oil.push_back(PelFloat(a, -99));
}
bool g_brakePosted = false;
void RecordBrake(const PelArg&) {
    g_brakePosted = true;
}

class ScreensTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        g_oil.clear();
        g_brakePosted = false;
        StartLevel(1, 1);
        hud = gc()->battleUI.Get();
        results = gc()->gameOverUI.Get();
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(results, nullptr);
    }
    static std::string TextOf(const Ref<Text>& t) { return t ? t->text : std::string("<none>"); }
    BattleUICon* hud = nullptr;
    GameOverUICon* results = nullptr;
};
} // namespace

TEST_F(ScreensTest, TheHudShowsLevelClockAndSpeedInItsFormats) {
    EXPECT_EQ(TextOf(hud->levelText), "1-1");
    EXPECT_EQ(TextOf(hud->timeText), "0.00");
    hud->UpdateTime(12.3f);
    EXPECT_EQ(TextOf(hud->timeText), "12.30");
    hud->UpdateCarSpeed(87.6f);
    EXPECT_EQ(TextOf(hud->carSpeedText), "88Km/h");
    hud->UpdateCarSpeed(0.2f);
    EXPECT_EQ(TextOf(hud->carSpeedText), "0Km/h");
}

// The results' plot of the gap along the track: behind the ghost the line runs above the zero
// line in red, ahead below it in green, further behind higher; the zero line runs across.
TEST_F(ScreensTest, TheGapPlotRunsBehindAboveTheZeroLineInRedAndAheadBelowItInGreen) {
    ASSERT_TRUE(results->gapPlot);
    GapPlot& plot = *results->gapPlot;
    plot.Draw({{10, -0.5f}, {20, -0.6f}, {30, 0.4f}, {40, 0.8f}});
    ASSERT_TRUE(plot.texture());
    EXPECT_EQ(plot.gameObject()->GetComponent<RawImage>()->textureObject, plot.texture());
    const Texture2D& picture = *plot.texture();
    const auto close = [](const Color& a, const Color& b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 0.1f;
    };
    // The rows of a column where the line is drawn in a colour, bottom first.
    const auto rows = [&](float distance, const Color& colour) {
        std::vector<int> out;
        const int x = static_cast<int>(std::lround(plot.ColumnOf(distance)));
        for (int y = 0; y < picture.height(); ++y)
            if (close(picture.GetPixel(x, y), colour))
                out.push_back(y);
        return out;
    };
    const Color ahead = GhostGap::LabelColor(-1), behind = GhostGap::LabelColor(1);
    const float zero = plot.RowOf(0);
    for (const float d : {12.0f, 18.0f}) {
        SCOPED_TRACE(d);
        const std::vector<int> line = rows(d, ahead);
        ASSERT_FALSE(line.empty()) << "a green line ahead";
        EXPECT_LT(line.back(), zero) << "ahead lies below the zero line";
        EXPECT_TRUE(rows(d, behind).empty());
    }
    for (const float d : {33.0f, 38.0f}) {
        SCOPED_TRACE(d);
        const std::vector<int> line = rows(d, behind);
        ASSERT_FALSE(line.empty()) << "a red line behind";
        EXPECT_GT(line.front(), zero) << "behind lies above the zero line";
        EXPECT_TRUE(rows(d, ahead).empty());
    }
    EXPECT_GT(rows(38, behind).front(), rows(32, behind).front()) << "further behind is higher";
    // Left of the start only the zero line is drawn: lighter than the plot's ground, and only there.
    const int z = static_cast<int>(std::lround(zero));
    EXPECT_GT(picture.GetPixel(1, z).grayscale(), plot.background.grayscale() + 0.2f);
    EXPECT_TRUE(close(picture.GetPixel(1, z + 5), plot.background));
    EXPECT_TRUE(close(picture.GetPixel(1, z - 5), plot.background));
}

TEST(RaceScreensFormat, FixedRoundsHalfAwayFromZeroAndNeverShowsMinusZero) {
    struct Case {
        float value;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {12.3f, 2, "12.30"},
        {0.0f, 2, "0.00"},
        {-0.004f, 2, "0.00"},
        {0.125f, 2, "0.13"},
        {-0.125f, 2, "-0.13"},
        {87.6f, 0, "88"},
        {0.2f, 0, "0"},
        {-0.4f, 0, "0"},
        {-1.5f, 0, "-2"},
        {2.5f, 0, "3"},
        {59.99f, 1, "60.0"},
        {0.05f, 6, "0.050000"},
        {1234567.0f, 2, "1234567.00"},
        {3.25f, 7, "3.2500000"},
        {1e20f, 1, "100000002004087734272.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaceScreens::Fixed(c.value, c.decimals), c.shown) << c.value << " to " << c.decimals;
}

TEST_F(ScreensTest, PedalsPostThrottleAndReverseAndSinkWhileHeld) {
    OrnEvents::Instance().AddAction(OrnGameConfig::N_CarOil, &RecordOil);
    const Vector2 rest = hud->rectSpeedBack->anchoredPosition;
    hud->OnClickBrake(true);
    EXPECT_EQ(hud->rectSpeedBack->anchoredPosition, rest + Vector2(0, -10));
    hud->OnClickBrake(false);
    hud->OnClickOil(true);
    hud->OnClickOil(false);
    EXPECT_EQ(hud->rectSpeedBack->anchoredPosition, rest);
    EXPECT_EQ(g_oil, (std::vector<float>{-1, 0, 1, 0}));
}

// The pedals are a touch screen's controls: on the desktop keys and the pad drive and the pedals
// stay hidden, and the first-race hint names the keys; with --touch (a phone) both are the
// touch screen's.
TEST_F(ScreensTest, ThePedalsAndTheFirstRaceHintFollowTheInputInUse) {
    GameObject* pedals = hud->touchControls.Get();
    ASSERT_NE(pedals, nullptr);
    EXPECT_FALSE(pedals->activeSelf());
    GameObject* hint = UIModule::FindObject("BattleUI/FirstRaceHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->activeSelf()); // 1-1 never finished
    EXPECT_TRUE(UIModule::FindObject("BattleUI/FirstRaceHint/Keys")->activeInHierarchy());
    EXPECT_FALSE(UIModule::FindObject("BattleUI/FirstRaceHint/Touch")->activeInHierarchy());

    OrnGlobal::Instance()->isMobile = true;
    StartLevel(1, 1);
    hud = gc()->battleUI.Get();
    EXPECT_TRUE(hud->touchControls->activeSelf());
    EXPECT_TRUE(UIModule::FindObject("BattleUI/FirstRaceHint/Touch")->activeInHierarchy());
    EXPECT_FALSE(UIModule::FindObject("BattleUI/FirstRaceHint/Keys")->activeInHierarchy());
}

// The failure screen says what the input in use does: keys and the mouse, the pad's button once
// the pad is used, a touch on a touch screen.
TEST_F(ScreensTest, TheFailureHintSpeaksOfTheInputInUse) {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameFailure);
    engine->RunFrames(2);
    GameObject* hint = UIModule::FindObject("FailureUI/Touch/Card/Hint");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->activeInHierarchy());
    const auto shown = [hint] { return hint->GetComponent<Text>()->text; };
    EXPECT_EQ(shown(), "Press Enter or click to try again");
    Input::PressKey(KeyCode::JoystickButton3);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::JoystickButton3);
    EXPECT_EQ(shown(), "Press A to try again");
    Input::PressKey(KeyCode::LeftShift);
    engine->RunFrames(1);
    Input::ReleaseKey(KeyCode::LeftShift);
    EXPECT_EQ(shown(), "Press Enter or click to try again");
    OrnGlobal::Instance()->isMobile = true;
    engine->RunFrames(1);
    EXPECT_EQ(shown(), "Touch to try again");
}

TEST_F(ScreensTest, TheKeyboardPathPostsAxesAndBrakeEveryStepButNotWhilePaused) {
    OrnEvents::Instance().AddAction(OrnGameConfig::N_CarOil, &RecordOil);
    OrnEvents::Instance().AddAction(OrnGameConfig::N_CarBrake, &RecordBrake);
    engine->RunFrames(3);
    EXPECT_EQ(g_oil.size(), 3u);
    EXPECT_TRUE(g_brakePosted);
    hud->OnClickPauseBtn();
    g_oil.clear();
    engine->RunFrames(3);
    EXPECT_TRUE(g_oil.empty());
}

TEST_F(ScreensTest, TheRecommendedCarIsTakenAndTheRunRecordsItsCar) {
    GameData& data = GameData::Instance();
    hud->recommendUI->ShowUI();
    const int recommended = hud->recommendUI->recommendID;
    hud->OnClickRecommend();
    EXPECT_TRUE(data.IsRecommendCar);
    EXPECT_EQ(data.battleCar, recommended);
    EXPECT_EQ(PlayerPrefs::GetInt(GameData::DK_BattleCar, 0), recommended);
    engine->RunFrames(2);
    ASSERT_NE(car(), nullptr);
    // The saved run names the car that drove it, so its ghost comes back as that car.
    EXPECT_EQ(gc()->carManager->replayData["CarID"].AsInt(), recommended);
}

TEST_F(ScreensTest, AFirstCompletionWithTwoStarsSavesEverythingButAMedal) {
    results->ShowUI();
    results->GameOver(2, false, 50.04f, 0, 1, 60);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Star(1, 1), -1), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, -1), 2);
    EXPECT_FALSE(results->nextMedalObj->activeSelf());
    EXPECT_EQ(TextOf(results->curMedalTime), "50.0s");
    EXPECT_TRUE(results->medalTipObj->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Medal(1, 1), -1), 0);
    EXPECT_EQ(results->medalAniName, "MedalAni0");
    EXPECT_NEAR(PlayerPrefs::GetFloat("1-1bestTime", 0), 50.04f, 1e-4f);
    EXPECT_TRUE(results->isNewTime->activeSelf());
    EXPECT_EQ(TextOf(results->bestTime), "50.0s");
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::LvComplete(1, 1), 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalCompleteLvNum, 0), 1);
    // The stars come one by one, then the medal area.
    EXPECT_FALSE(results->starsObj[0]->activeSelf());
    engine->RunSeconds(0.35f);
    EXPECT_TRUE(results->starsObj[0]->activeSelf());
    EXPECT_FALSE(results->starsObj[1]->activeSelf());
    engine->RunSeconds(1.0f);
    EXPECT_TRUE(results->starsObj[1]->activeSelf());
    EXPECT_FALSE(results->starsObj[2]->activeSelf());
    EXPECT_TRUE(results->medalRootObj->activeSelf());
}

TEST_F(ScreensTest, BetterRunsRaiseTheRecordsAndTheTotalsOnce) {
    PlayerPrefs::SetInt(PrefKeys::Star(1, 1), 2);
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, 2);
    PlayerPrefs::SetInt(PrefKeys::Medal(1, 1), 0);
    PlayerPrefs::SetInt(PrefKeys::LvComplete(1, 1), 1);
    PlayerPrefs::SetInt(PrefKeys::TotalCompleteLvNum, 1);
    PlayerPrefs::SetFloat("1-1bestTime", 40.0f);
    services->scores.clear();

    results->GameOver(3, true, 40.0f, 2, 3, 30); // three stars, grade 2, the same time
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0), 3);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Medal(1, 1), 0), 2);
    EXPECT_EQ(results->medalAniName, "MedalAni");
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0), 0);
    EXPECT_TRUE(results->nextMedalObj->activeSelf());
    EXPECT_EQ(TextOf(results->nextMedalTime), "30.0s");
    EXPECT_FALSE(results->isNewTime->activeSelf()); // equal is no new best
    EXPECT_EQ(TextOf(results->bestTime), "40.0s");
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalCompleteLvNum, 0), 1);

    results->medalAniName.clear();
    results->GameOver(3, true, 29, 3, 4, 0); // gold: the gold total rises once
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0), 1);
    EXPECT_FALSE(results->nextMedalObj->activeSelf()); // no picture past the top grade
    results->medalAniName.clear();
    results->GameOver(3, true, 28, 3, 4, 0); // gold again: nothing changes, no animation
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0), 1);
    EXPECT_EQ(results->medalAniName, "");
    EXPECT_FALSE(results->medalTipObj->activeSelf());

    std::vector<std::string> boards;
    for (const auto& s : services->scores)
        boards.push_back(s.board);
    // Signed in at boot in this fixture: one star report, one gold report, no completion report.
    EXPECT_EQ(boards, (std::vector<std::string>{OrnGameConfig::R_Star(), OrnGameConfig::R_Medal()}));
}

TEST_F(ScreensTest, WithoutAStoredBestTimeOnlyRunsUnderAThousandSecondsSetOne) {
    results->GameOver(0, false, 1000, 0, 1, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("1-1bestTime"));
    EXPECT_EQ(TextOf(results->bestTime), "1000.0s");
    results->GameOver(0, false, 999.9f, 0, 1, 0);
    EXPECT_NEAR(PlayerPrefs::GetFloat("1-1bestTime", 0), 999.9f, 1e-3f);
    // No stars: no reveal, no sound.
    engine->RunSeconds(2);
    EXPECT_FALSE(results->medalRootObj->activeSelf());
}

TEST_F(ScreensTest, NextLevelMovesOnOrBackToTheChapterList) {
    GameData& data = GameData::Instance();
    data.battleSmallLv = 3;
    results->OnClickNextLevel();
    EXPECT_EQ(data.battleSmallLv, 4);
    engine->RunFrames(3);
    ASSERT_NE(gc(), nullptr);
    EXPECT_EQ(gc()->groundManager->mapPrefab->resourcePath(), "MapObject/Map/Map1_4");
    data.battleSmallLv = 8;
    gc()->gameOverUI->OnClickNextLevel();
    EXPECT_TRUE(data.isShowBigLevelUI);
}

// Values read back from an edited or damaged store: totals stop at the int range instead of
// wrapping negative (and being saved so), and a best time no run could beat counts as none.
TEST_F(ScreensTest, OutOfRangeSavedProgressSaturatesAndUnbeatableBestTimesCountAsNone) {
    constexpr int kMax = std::numeric_limits<int>::max();
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, kMax - 1);
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, kMax);
    PlayerPrefs::SetInt(PrefKeys::TotalCompleteLvNum, kMax);
    results->GameOver(3, true, 20.0f, 3, 4, 0);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0), kMax);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0), kMax);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalCompleteLvNum, 0), kMax);
    // A stored star record below zero cannot push the total past the top either.
    GameData::Instance().battleSmallLv = 2;
    PlayerPrefs::SetInt(PrefKeys::Star(1, 2), std::numeric_limits<int>::min());
    results->GameOver(3, false, 20.0f, 0, 1, 0);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0), kMax);

    GameData::Instance().battleSmallLv = 1;
    for (const float stored : {std::nanf(""), -std::numeric_limits<float>::infinity(), 0.0f, -3.0f}) {
        SCOPED_TRACE(stored);
        PlayerPrefs::SetFloat("1-1bestTime", stored);
        results->GameOver(1, false, 45.5f, 0, 1, 0);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("1-1bestTime", 0), 45.5f);
        EXPECT_TRUE(results->isNewTime->activeSelf());
        EXPECT_EQ(TextOf(results->bestTime), "45.5s");
    }
}

// A stored car this build has no template for: the race runs the default car, and says so.
TEST_F(ScreensTest, AnUnknownStoredCarRacesTheDefaultCar) {
    PlayerPrefs::SetInt(PrefKeys::BattleCarID, 999);
    NewEngine();
    EXPECT_EQ(GameData::Instance().battleCar, 999);
    GameData& d = GameData::Instance();
    d.battleBigLv = 1;
    d.battleSmallLv = 1;
    engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(1));
    engine->RunFrames(2);
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(GameData::Instance().battleCar, PrefKeys::DefaultBattleCar);
    EXPECT_EQ(gc()->carManager->replayData["CarID"].AsInt(), PrefKeys::DefaultBattleCar);
    EXPECT_TRUE(Debug::HasLineContaining("no car template \"RoleCar/RoleCar999\"; racing the default car 6"));
}

namespace {
int g_rotations = 0;
float g_lastRotation = 0;
void CountRotation(const PelArg& a) {
    ++g_rotations;
    g_lastRotation = PelFloat(a, -99);
}
} // namespace

// Star icons light in order, one per star event, and a star beyond the icons lights nothing.
TEST_F(ScreensTest, StarIconsLightInOrderAndNoFurtherThanThereAreIcons) {
    ASSERT_EQ(hud->starsObj.size(), 3u);
    for (const auto& s : hud->starsObj)
        ASSERT_FALSE(s->activeSelf());
    for (int n = 1; n <= 4; ++n) {
        OrnEvents::Instance().PostEvent(OrnGameConfig::N_EatStar);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(hud->starsObj[static_cast<size_t>(i)]->activeSelf(), i < n)
                << n << " stars, icon " << i;
    }
    EXPECT_EQ(hud->starNum, 3);
    EXPECT_EQ(gc()->starNumber, 4) << "the controller still counts it";
}

// The race's start hides the map buttons and the recommended-car panel.
TEST_F(ScreensTest, TheStartHidesTheMapButtonsAndTheRecommendation) {
    hud->narrowBtn->SetActive(true);
    hud->enlargeBtn->SetActive(true);
    hud->recommendUI->gameObject()->SetActive(true);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f);
    EXPECT_FALSE(hud->enlargeBtn->activeSelf());
    EXPECT_FALSE(hud->narrowBtn->activeSelf());
    EXPECT_FALSE(hud->recommendUI->gameObject()->activeSelf());
}

// After three body crashes the next load of the race shows the recommended car and starts the
// count again; after two it does not.
TEST_F(ScreensTest, ThreeCrashesBringTheRecommendedCarOnTheNextLoad) {
    for (const int crashes : {2, 3}) {
        SCOPED_TRACE(crashes);
        GameData::Instance().failureForCollision = crashes;
        StartLevel(1, 1);
        BattleUICon* h = gc()->battleUI.Get();
        EXPECT_EQ(h->recommendUI->gameObject()->activeSelf(), crashes == 3);
        EXPECT_EQ(GameData::Instance().failureForCollision, crashes == 3 ? 0 : crashes);
    }
}

// On the touch path the tilt is the rotation input, clamped to [-1, 1].
TEST_F(ScreensTest, TheTiltIsClampedToOneEitherWay) {
    hud->isMobile = true;
    OrnEvents::Instance().AddAction(OrnGameConfig::N_CarRotationForce, &CountRotation);
    struct Case {
        float tilt, force;
    };
    for (const Case c : {Case{2.5f, 1}, Case{-7, -1}, Case{0.4f, 0.4f}, Case{1, 1}}) {
        Input::SetAcceleration(c.tilt, 0, 0);
        engine->RunFrames(1);
        EXPECT_FLOAT_EQ(hud->carRotationForce, c.force) << c.tilt;
        EXPECT_FLOAT_EQ(g_lastRotation, c.force) << c.tilt;
    }
    Input::SetAcceleration(0, 0, 0);
}

// The pause flag alone stops the HUD's input, even in steps that still run, and the resume event
// brings it back from the next step.
TEST_F(ScreensTest, ThePauseFlagStopsInputAndTheResumeBringsItBack) {
    OrnEvents::Instance().AddAction(OrnGameConfig::N_CarRotationForce, &CountRotation);
    engine->RunFrames(2);
    ASSERT_GT(g_rotations, 0);
    hud->OnClickPauseBtn();
    EXPECT_TRUE(hud->isGamePause);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::SetTimeScale(1); // steps run again, but the HUD is still paused
    g_rotations = 0;
    engine->RunFrames(5);
    EXPECT_EQ(g_rotations, 0);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameResume);
    EXPECT_FALSE(hud->isGamePause);
    engine->RunFrames(1);
    EXPECT_EQ(g_rotations, 1);
}

// A button with press feedback moves by its offset and clicks once while held, and springs back
// to where it was pressed.
TEST_F(ScreensTest, PressFeedbackMovesTheButtonClicksAndSpringsBack) {
    ButtonAction* button = nullptr;
    for (ButtonAction* b : hud->gameObject()->GetComponentsInChildren<ButtonAction>(true))
        if (b->movePosition != Vector2::zero)
            button = b;
    ASSERT_NE(button, nullptr);
    auto* rect = button->GetComponent<RectTransform>();
    engine->RunFrames(1);
    auto* audio = OrnAudioManager::Instance()->audioSource.Get();
    const int before = audio->oneShotsPlaying();
    rect->anchoredPosition = Vector2(40, 50); // the layout moved it since the last press
    button->OnClickDown();
    EXPECT_EQ(rect->anchoredPosition, Vector2(40, 50) + button->movePosition);
    EXPECT_EQ(audio->oneShotsPlaying(), before + 1);
    button->OnClickUp();
    EXPECT_EQ(rect->anchoredPosition, Vector2(40, 50));
    OrnAudioManager::Instance()->dicEffect.erase(std::string(OrnGameConfig::E_Button));
    button->OnClickDown();
    EXPECT_TRUE(Debug::HasLineContaining("no effect clip named \"E_Button\""));
}

// Touching the failure screen retries: the level reloads with the same car.
TEST_F(ScreensTest, TouchingTheFailureScreenRetriesTheLevel) {
    GameCon* before = gc();
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_CarOil, 1.0f);
    engine->RunFrames(2);
    car()->body()->SetPosition(Vector3(0, -10, 10));
    engine->RunFrames(2);
    ASSERT_TRUE(gc()->failureUICon->gameObject()->activeSelf());
    gc()->failureUICon->TouchToContinue();
    engine->RunFrames(3);
    ASSERT_NE(gc(), nullptr);
    EXPECT_NE(gc(), before) << "a new race scene";
    EXPECT_FALSE(gc()->isFailed);
    EXPECT_EQ(gc()->gameTime, 0.0f);
    EXPECT_EQ(GameData::Instance().battleSmallLv, 1);
    EXPECT_EQ(gc()->carManager->replayData["CarID"].AsInt(), 6);
}

// A worse run never lowers what is stored: stars, medal grade and totals stay.
TEST_F(ScreensTest, AWorseRunKeepsTheStoredStarsAndMedal) {
    PlayerPrefs::SetInt(PrefKeys::Star(1, 1), 3);
    PlayerPrefs::SetInt(PrefKeys::TotalStarNum, 3);
    PlayerPrefs::SetInt(PrefKeys::Medal(1, 1), 3);
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, 1);
    struct Case {
        int stars;
        bool medal;
        int grade;
    };
    for (const Case c : {Case{1, false, 0}, Case{3, true, 1}, Case{2, false, 0}, Case{3, true, 0}}) {
        results->GameOver(c.stars, c.medal, 50.0f, c.grade, c.grade + 1, 30);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Star(1, 1), 0), 3) << c.stars << " stars";
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Medal(1, 1), 0), 3) << "grade " << c.grade;
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0), 3);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0), 1);
    }
}

// "Next" after level 7 races level 8 of the chapter; after level 8 it opens the chapter list.
TEST_F(ScreensTest, NextAfterLevelSevenRacesLevelEightAndAfterEightOpensTheChapters) {
    GameData& data = GameData::Instance();
    data.battleSmallLv = 7;
    data.isShowBigLevelUI = false;
    results->OnClickNextLevel();
    EXPECT_EQ(data.battleSmallLv, 8);
    EXPECT_FALSE(data.isShowBigLevelUI);
    engine->RunFrames(3);
    ASSERT_NE(gc(), nullptr);
    EXPECT_EQ(gc()->groundManager->mapPrefab->resourcePath(), "MapObject/Map/Map1_8");
    gc()->gameOverUI->OnClickNextLevel();
    EXPECT_TRUE(data.isShowBigLevelUI);
    EXPECT_EQ(data.battleSmallLv, 8);
}

// Leaving the in-race car screen with its back button gives the race its post-processing back;
// the close button leaves it off until the race reloads (with the switch on).
TEST_F(ScreensTest, TheCarScreensBackButtonRestoresTheRacesPostProcessingAndCloseDoesNot) {
    ASSERT_TRUE(GameData::Instance().isAnti);
    Component* raceLayer = gc()->postProcessLayer.Get();
    auto* cameraLayer = gc()->cameraFllow->GetComponent<PostProcessLayer>();
    CarUIIngameCon* carScreen = gc()->pauseUICon->carUIIngame.Get();
    ASSERT_NE(raceLayer, nullptr);
    ASSERT_NE(cameraLayer, nullptr);
    ASSERT_NE(carScreen, nullptr);
    hud->OnClickPauseBtn();
    gc()->pauseUICon->OnClickCarStoreBtn();
    EXPECT_TRUE(carScreen->gameObject()->activeSelf());
    EXPECT_FALSE(raceLayer->enabled());
    EXPECT_FALSE(cameraLayer->enabled());
    carScreen->OnClickBack();
    EXPECT_FALSE(carScreen->gameObject()->activeSelf());
    EXPECT_TRUE(raceLayer->enabled());
    EXPECT_TRUE(cameraLayer->enabled());

    gc()->pauseUICon->OnClickCarStoreBtn();
    carScreen->OnClickCloseUI();
    EXPECT_FALSE(carScreen->gameObject()->activeSelf());
    EXPECT_FALSE(raceLayer->enabled());
    EXPECT_FALSE(cameraLayer->enabled());
}

TEST(FirstRaceHintPlan, HowToDriveOn11ElseTheMapsHintOnAFirstRace) {
    struct Case {
        bool touch;
        int chapter, level;
        bool completed;
        const char* mapHint;
        bool touchTip;
        bool intro;
        bool inTouchPart;
        const char* tip;
    };
    const Case cases[] = {
        {true, 1, 1, false, "HintThrottle", false, true, true, "FirstRaceTip"},
        {true, 1, 1, true, "HintThrottle", false, false, false, ""},
        {false, 1, 1, false, "HintThrottle", false, true, false, "FirstRaceKeysTip"},
        {false, 2, 1, false, "HintLedges", true, false, false, "HintLedges"},
        // A touch player's map hint: its touch text, in the plain panel, nothing dimmed.
        {true, 2, 1, false, "HintLedges", true, false, false, "HintLedgesTouch"},
        {true, 2, 1, false, "HintLedges", false, false, false, "HintLedges"},
        {false, 2, 1, true, "HintLedges", true, false, false, ""},
        {false, 2, 2, false, "", false, false, false, ""},
    };
    for (const Case& c : cases) {
        const FirstRaceHint::Plan p =
            FirstRaceHint::PlanFor(c.touch, c.chapter, c.level, c.completed, c.mapHint, c.touchTip);
        EXPECT_EQ(p.intro, c.intro) << c.chapter << "-" << c.level << " touch " << c.touch;
        EXPECT_EQ(p.touch, c.inTouchPart) << c.chapter << "-" << c.level << " touch " << c.touch;
        EXPECT_EQ(p.tip, c.tip) << c.chapter << "-" << c.level << " touch " << c.touch;
    }
}

// The first level of every chapter explains on its first race what the chapter brings: its map
// names a hint the string table has, shown without dimming anything, until a few seconds into
// the race; once the level is completed it is not shown again.
TEST_F(ScreensTest, AChaptersFirstLevelShowsItsHintOnItsFirstRace) {
    for (int chapter = 1; chapter <= 4; ++chapter) {
        StartLevel(chapter, 1);
        const MapInfo* info = gc()->groundManager->GetMapInfo();
        ASSERT_NE(info, nullptr);
        ASSERT_FALSE(info->firstRaceHint.empty()) << "chapter " << chapter;
        const std::string text = OrnLocalizedString::Instance().LocalizedString(info->firstRaceHint);
        EXPECT_FALSE(text.empty()) << info->firstRaceHint;
        if (chapter == 1)
            continue; // 1-1 tells how to drive instead (ThePedalsAndTheFirstRaceHintFollowTheInputInUse)
        GameObject* overlay = gc()->battleUI->GetComponent<FirstRaceHint>()->overlay.Get();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->activeSelf()) << "chapter " << chapter;
        EXPECT_FALSE(UIModule::FindObject("BattleUI/FirstRaceHint/Touch")->activeInHierarchy())
            << "nothing is dimmed";
        GameObject* tip = UIModule::FindObject("BattleUI/FirstRaceHint/Keys/Tip");
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->activeInHierarchy());
        EXPECT_EQ(tip->GetComponent<Text>()->text, text);
        Input::SetAnalogAxis("Vertical", 1.0f);
        engine->RunSeconds(FirstRaceHint::kTipSeconds - 1.0f);
        EXPECT_TRUE(overlay->activeSelf()) << "still there early in the race";
        engine->RunSeconds(1.5f);
        Input::SetAnalogAxis("Vertical", 0.0f);
        EXPECT_FALSE(overlay->activeSelf()) << "gone a few seconds into the race";
    }
    // The later levels name none, and a completed level shows it no more.
    StartLevel(2, 2);
    EXPECT_TRUE(gc()->groundManager->GetMapInfo()->firstRaceHint.empty());
    EXPECT_FALSE(gc()->battleUI->GetComponent<FirstRaceHint>()->overlay->activeSelf());
    PlayerPrefs::SetInt(PrefKeys::LvComplete(3, 1), 1);
    StartLevel(3, 1);
    EXPECT_FALSE(gc()->battleUI->GetComponent<FirstRaceHint>()->overlay->activeSelf());
}
