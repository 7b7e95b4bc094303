// Leaderboards, analytics and the OS bridge as the game drives them, checked through the
// recording doubles of the services module.

#include "ServicesFixture.h"

#include "foundation/OrnGameConfig.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/PelNative.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Gives each test new recording doubles for the three services. The components under test are
// reached through their own Instance() calls, so a test sets a double's answers through these
// pointers first and reads what was recorded afterwards. The fixture does not delete the doubles.
class ServicesTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The doubles go in before a test first calls Instance(): creating OrnAnalysis already
        // sends an event, and that event has to land in this recorder to be counted.
        analytics = &RecordingAnalytics::InstallNew();
        services = &RecordingGameServices::InstallNew();
        os = &RecordingOsBridge::InstallNew();
    }

    RecordingAnalytics* analytics = nullptr;
    RecordingGameServices* services = nullptr;
    RecordingOsBridge* os = nullptr;
};
} // namespace

TEST_F(ServicesTest, AnalyticsEventsCarryTheirParametersInOrder) {
    OrnAnalysis* a = OrnAnalysis::Instance();
    ASSERT_NE(a, nullptr);
    a->EventLevelStart(1, 3);
    a->EventLevelComplete(1, 3, 2, 0);
    a->EventLevelFailure(2, 8);
    a->EventCustom("Show_Review");
    // Four calls give five events, because the one sent on creation takes index 0. The assert also
    // guards the indexes read below.
    ASSERT_EQ(analytics->events.size(), 5u);
    EXPECT_EQ(analytics->events[0].name, AnalyticsService::kAppOpen); // sent when the component is created
    EXPECT_EQ(analytics->events[1].name, "Level_Start");
    // Vectors compare element by element, so swapping BigLevel and SmallLevel would fail even with
    // the right values.
    EXPECT_EQ(analytics->events[1].params, (std::vector<AnalyticsParam>{{"BigLevel", 1}, {"SmallLevel", 3}}));
    EXPECT_EQ(analytics->events[2].name, "Level_Complete");
    EXPECT_EQ(analytics->events[2].params,
              (std::vector<AnalyticsParam>{{"BigLevel", 1}, {"SmallLevel", 3}, {"Star", 2}, {"Medal", 0}}));
    EXPECT_EQ(analytics->events[3].name, "Level_Failure");
    // A custom event is given only a name; the component adds a count of 1 itself.
    EXPECT_EQ(analytics->events[4].params, (std::vector<AnalyticsParam>{{"count", 1}}));
}

TEST_F(ServicesTest, SignInOncePerProcessAndItsOutcome) {
    OrnGameCenter* gc = OrnGameCenter::Instance();
    gc->Initial();
    // The repeated call must not reach the service again, hence one authentication below for two
    // calls.
    gc->Initial();
    EXPECT_EQ(services->authenticateCalls, 1);
    EXPECT_TRUE(gc->isLogin);
    EXPECT_EQ(gc->userInfo, "Username: Tester\nUser ID: T-1\nIsUnderage: False");
    EXPECT_TRUE(Debug::HasLine(gc->userInfo));

    gc->ReportScore(OrnGameConfig::R_Star(), 7);
    ASSERT_EQ(services->scores.size(), 1u);
    EXPECT_EQ(services->scores[0].board, OrnGameConfig::R_Star());
    EXPECT_EQ(services->scores[0].score, 7);
    EXPECT_TRUE(Debug::HasLine("*** HandleProgressReported: success = True"));
}

TEST_F(ServicesTest, WithoutSignInScoresAreDroppedAndTheRankingButtonShowsTheTip) {
    // Set before Initial(), since that call performs the sign-in and the double's answer is
    // already visible in isLogin when it returns.
    services->signInSucceeds = false;
    OrnGameCenter* gc = OrnGameCenter::Instance();
    gc->Initial();
    EXPECT_FALSE(gc->isLogin);
    EXPECT_TRUE(Debug::HasLine("Failed to authenticate"));

    gc->ReportScore(OrnGameConfig::R_Level(), 3);
    gc->LoadScores(OrnGameConfig::R_Level());
    gc->ShowLeaderboardUI();
    EXPECT_TRUE(services->scores.empty());
    EXPECT_TRUE(services->requests.empty());
    EXPECT_EQ(services->leaderboardScreens, 0);
    // Comparing the whole list proves that exactly one toast was shown: the dropped score and the
    // skipped load stay silent, and the leaderboard button alone tells the player.
    EXPECT_EQ(os->calls, (std::vector<std::string>{
                             "Toast Long You has not logged in yet. Please go to settings to login."}));
}

TEST_F(ServicesTest, EditorModeMakesEveryServiceCallDoNothing) {
    OrnGameCenter* gc = OrnGameCenter::Instance();
    // Has to precede Initial(), which still activates the service and marks itself done in editor
    // mode but leaves out the authentication.
    gc->isEditor = true;
    gc->Initial();
    EXPECT_TRUE(gc->isInit);
    EXPECT_EQ(services->activateCalls, 1);
    EXPECT_EQ(services->authenticateCalls, 0);
    // Forcing the login on rules out the signed-out path, so the editor flag alone must be what
    // stops the score and the leaderboard screen below.
    gc->isLogin = true;
    gc->ReportScore(OrnGameConfig::R_Medal(), 1);
    gc->ShowLeaderboardUI();
    EXPECT_TRUE(services->scores.empty());
    EXPECT_EQ(services->leaderboardScreens, 0);
    EXPECT_TRUE(os->calls.empty());
}

TEST_F(ServicesTest, StorePageKeepsTheAppIdInsideItsQuery) {
    // Letters and dots pass unchanged. In the second id each special character becomes its percent
    // code: & is %26, = is %3D, # is %23, the space %20 and ; is %3B, so the whole id stays one
    // query value.
    EXPECT_EQ(PelNative::StoreWebPage("com.ghostridge.game"),
              OrnGameConfig::StoreWebAddress() + "/store/apps/details?id=com.ghostridge.game");
    // An id cannot add parameters, fragments or shell words to the address.
    EXPECT_EQ(PelNative::StoreWebPage("a&b=1#x y;rm"),
              OrnGameConfig::StoreWebAddress() + "/store/apps/details?id=a%26b%3D1%23x%20y%3Brm");
}

TEST_F(ServicesTest, NativeCallsReachTheBridge) {
    PelNative* n = PelNative::Instance();
    n->NativeShare(OrnGameConfig::ShareText_android());
    n->NativeTip("title", "message", "ok");
    n->ShowRateInApp();
    // This list is what the double answers from, so it is filled before either query.
    os->installed = {"com.example.App"};
    EXPECT_FALSE(n->IsAppInstalled("com.example.app")); // letter case matters
    EXPECT_TRUE(n->IsAppInstalled("com.example.App"));
    // Three calls leave four entries, since sharing records both the text and a toast. Further
    // entries are tolerated; the check only makes indexes 0 to 3 readable.
    ASSERT_GE(os->calls.size(), 4u);
    EXPECT_EQ(os->calls[0], "ShareText " + OrnGameConfig::ShareText_android());
    EXPECT_EQ(os->calls[1], "Toast Short The text is on the clipboard while the game runs, and saved in "
                            "Shares/ShareText.txt.");
    EXPECT_EQ(os->calls[2], "Toast Long message"); // the tip's title and button text are not shown
    EXPECT_EQ(os->calls[3], "RequestInAppReview");
}
