// The race screens: what the HUD shows and posts, and the results screen's records.

#include "tests/race/RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "foundation/PrefKeys.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISprite.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "screens/BattleUICon.h"
#include "screens/GameOverUICon.h"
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
    EXPECT_FALSE(results->nextMedal->gameObject()->activeSelf());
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
    EXPECT_TRUE(results->nextMedal->gameObject()->activeSelf());
    EXPECT_EQ(TextOf(results->nextMedalTime), "30.0s");
    EXPECT_FALSE(results->isNewTime->activeSelf()); // equal is no new best
    EXPECT_EQ(TextOf(results->bestTime), "40.0s");
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalCompleteLvNum, 0), 1);

    results->medalAniName.clear();
    results->GameOver(3, true, 29, 3, 4, 0); // gold: the gold total rises once
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0), 1);
    EXPECT_FALSE(results->nextMedal->gameObject()->activeSelf()); // no picture past the top grade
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
