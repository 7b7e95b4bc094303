// The in-race car screen (the menu's carousel over the pause screen) and the race's desktop keys:
// Escape pauses and resumes, losing the window's focus pauses.

#include "tests/race/RaceFixture.h"

#include "foundation/PrefKeys.h"
#include "menus/CarContent.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Time.h"
#include "platform/render/PostProcessLayer.h"
#include "screens/BattleUICon.h"
#include "screens/CarUIIngameCon.h"
#include "screens/PauseUICon.h"

namespace {
class CarScreenTest : public RaceTest {
protected:
    CarUIIngameCon* carScreen() const { return gc()->pauseUICon->carUIIngame.Get(); }
    bool PauseShown() const { return gc()->pauseUICon->gameObject()->activeSelf(); }
    void Tap(KeyCode key) {
        Input::PressKey(key);
        engine->RunFrames(1);
        Input::ReleaseKey(key);
        engine->RunFrames(1);
    }
    void OpenCarScreen() {
        gc()->battleUI->OnClickPauseBtn();
        gc()->pauseUICon->OnClickCarStoreBtn();
    }
};
} // namespace

TEST_F(CarScreenTest, RaceWithoutTurningTheCarouselKeepsTheCarBeingDriven) {
    StartLevel(1, 1, 2);
    OpenCarScreen();
    ASSERT_NE(carScreen(), nullptr);
    // Pressed before the carousel has even reported a car: the screen's own choice is the driven car.
    carScreen()->OnClickPlay();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::BattleCarID, 0), 2);
    engine->RunFrames(3);
    EXPECT_EQ(GameData::Instance().battleCar, 2);
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->gameObject()->name().find("RoleCar2"), 0u);
}

TEST_F(CarScreenTest, TheCarouselChoosesAnotherCarAndHonoursItsLock) {
    PlayerPrefs::SetInt(PrefKeys::TotalGlodMedalNum, 3);
    StartLevel(1, 1, 6);
    OpenCarScreen();
    engine->RunFrames(2);
    CarContent* carousel = carScreen()->carContent.Get();
    ASSERT_NE(carousel, nullptr);
    ASSERT_TRUE(carousel->isReady());
    EXPECT_EQ(carScreen()->curCarID, 6);
    carousel->NextItem(); // the buggy needs 2 gold medals: open
    for (int i = 0; i < 120 && carousel->isInMove; ++i)
        engine->RunFrames(1); // frames, not physics steps: it glides at time scale 0
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(carScreen()->curCarID, 1);
    EXPECT_TRUE(carousel->playBtnObj->activeInHierarchy());
    carousel->NextItem(); // the hauler needs 4
    for (int i = 0; i < 120 && carousel->isInMove; ++i)
        engine->RunFrames(1);
    EXPECT_EQ(carScreen()->curCarID, 2);
    EXPECT_FALSE(carousel->playBtnObj->activeInHierarchy());
    EXPECT_TRUE(carousel->unlockStarObj->activeInHierarchy());
}

TEST_F(CarScreenTest, ItsPostProcessingFollowsTheSetting) {
    for (const bool anti : {true, false}) {
        GameData::Instance().SetIsAnti(anti);
        StartLevel(1, 1);
        OpenCarScreen();
        engine->RunFrames(1);
        PostProcessLayer* post = carScreen()->postProcessLayer.Get();
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->enabled(), anti) << "isAnti " << anti;
    }
}

TEST_F(CarScreenTest, EscapePausesResumesAndLeavesTheCarScreen) {
    StartLevel(1, 1);
    Tap(KeyCode::Escape);
    EXPECT_TRUE(PauseShown());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Tap(KeyCode::Escape);
    EXPECT_FALSE(PauseShown());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    Tap(KeyCode::Escape);
    gc()->pauseUICon->OnClickCarStoreBtn();
    engine->RunFrames(1);
    Tap(KeyCode::Escape); // the car screen's way back: the pause screen again
    EXPECT_FALSE(carScreen()->gameObject()->activeSelf());
    EXPECT_TRUE(PauseShown());
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(CarScreenTest, LosingTheWindowsFocusPausesTheRace) {
    StartLevel(1, 1);
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(10);
    Input::LoseFocus();
    engine->RunFrames(1);
    EXPECT_TRUE(PauseShown());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(Input::GetKey(KeyCode::UpArrow)); // let go with the focus
    // Losing it again while paused changes nothing.
    Input::LoseFocus();
    engine->RunFrames(1);
    EXPECT_TRUE(PauseShown());
}
