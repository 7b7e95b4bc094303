// Every way out of a race, with the interstitials it asks for. Only a race screen that was
// ever shown has woken, and only a woken component's destroy hook runs, so a departure asks
// once per screen the player saw.

#include "tests/race/RaceFixture.h"

#include "foundation/OrnEvents.h"
#include "screens/BattleUICon.h"
#include "screens/FailureUICon.h"
#include "screens/GameOverUICon.h"
#include "screens/PauseUICon.h"
#include "services/OrnAdmob.h"

#include <functional>
#include <string>
#include <vector>

namespace {
class RaceExitTest : public RaceTest {
protected:
    void TearDown() override {
        OrnAdmob::SetDrawForTests(nullptr);
        RaceTest::TearDown();
    }
};

void Pause() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GamePause);
}
void Fail() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameFailure);
}
void Finish() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameComplete);
}
} // namespace

TEST_F(RaceExitTest, EachWayOutAsksOncePerScreenThatWasShown) {
    struct Case {
        const char* name;
        std::function<void(GameCon&)> leave;
        int asks;
        int expectedScene;
    } cases[] = {
        {"retry from the pause screen",
         [](GameCon& g) {
             Pause();
             g.pauseUICon->OnClickReplayBtn();
         },
         1, 2},
        {"menu from the pause screen",
         [](GameCon& g) {
             Pause();
             g.pauseUICon->OnClickBackMainBtn();
         },
         1, 0},
        {"retry after a failure",
         [](GameCon& g) {
             Fail();
             g.failureUICon->TouchToContinue();
         },
         1, 2},
        {"next level from the results",
         [](GameCon& g) {
             Finish();
             g.gameOverUI->OnClickNextLevel();
         },
         1, 2},
        {"retry from the results",
         [](GameCon& g) {
             Finish();
             g.gameOverUI->OnClickReplay();
         },
         1, 2},
        {"menu from the results",
         [](GameCon& g) {
             Finish();
             g.gameOverUI->OnClickBack();
         },
         1, 0},
        {"pause, resume, then fail and retry",
         [](GameCon& g) {
             Pause();
             g.pauseUICon->OnClickContinueBtn();
             Fail();
             g.failureUICon->TouchToContinue();
         },
         2, 2},
        {"home from the HUD, no screen shown", [](GameCon& g) { g.battleUI->OnClickMain(); }, 0, 0},
    };
    // Every draw succeeds: the first ask shows the loaded ad, each later one finds none and
    // starts a new request.
    OrnAdmob::SetDrawForTests([] { return 0.0f; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLevel(1, 3);
        ASSERT_NE(gc(), nullptr);
        engine->RunFrames(1);
        ASSERT_TRUE(OrnAdmob::Instance()->IsInterstitialLoaded());
        ads->calls.clear();
        c.leave(*gc());
        engine->RunFrames(6);
        ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
        EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), c.expectedScene);
        EXPECT_EQ(ads->Count("Show Interstitial"), c.asks > 0 ? 1 : 0);
        EXPECT_EQ(ads->Count("CreateInterstitial"), c.asks > 0 ? c.asks - 1 : 0);
        // The shown ad is closed by the player before the next race; its close reloads one.
        ads->CloseShown();
        engine->RunFrames(2);
    }
}
