// The advertising wrapper over a recording SDK: what it asks the SDK for, and when. The SDK's
// answers reach the wrapper on the next frame, as a network's would.

#include "ServicesFixture.h"

#include "foundation/OrnGameConfig.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/services/RecordingAdSdk.h"
#include "services/OrnAdmob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
class AdmobTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // Installed before the wrapper is first fetched, so what the tests make it do lands in
        // this double's call list.
        sdk = RecordingAdSdk::InstallNew();
        ads = OrnAdmob::Instance();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it.
        ASSERT_NE(ads, nullptr);
    }
    void TearDown() override {
        // The draw function is static and outlives the test, while one test installs a lambda that
        // refers to its own local variable. Resetting it keeps the next test from calling into a
        // dead one.
        OrnAdmob::SetDrawForTests(nullptr);
        ServicesFixture::TearDown();
    }
    void Frame() { engine->RunFrames(1); }
    // Initialised, with the first banner and interstitial loaded.
    void Ready() {
        // Initial only sends the requests; the frame after it delivers the answers. The call list
        // is cleared last, so tests count from zero, but the numbering goes on: the next
        // interstitial is #2.
        ads->Initial();
        Frame();
        sdk->calls.clear();
    }

    // The test shares ownership of the double but not of the wrapper, whose pointer is dead once
    // its game object is destroyed.
    std::shared_ptr<RecordingAdSdk> sdk;
    OrnAdmob* ads = nullptr;
};

// The test devices as they end a recorded load line: ids A and B give "[A,B]".
std::string Devices() {
    return "[" + OrnGameConfig::AdmobTestDevice1() + "," + OrnGameConfig::AdmobTestDevice2() + "]";
}
} // namespace

TEST_F(AdmobTest, InitialRequestsOnceAndTheBannerShowsOnItsFirstLoadOnly) {
    ads->Initial();
    ads->Initial(); // a second one asks for nothing
    const std::vector<std::string> boot{
        "SetiOSAppPauseOnBackground true",
        "CreateBanner#1 " + OrnGameConfig::AdmobBanner() + " 468x60 Top",
        "Load Banner#1 " + Devices(),
        "Hide Banner#1",
        "CreateInterstitial#1 " + OrnGameConfig::AdmobInterstitial(),
        "Load Interstitial#1 " + Devices(),
    };
    // The whole list is compared, so the order counts too: the banner is hidden after its load is
    // requested and before the answer can come.
    EXPECT_EQ(sdk->calls, boot);
    EXPECT_TRUE(ads->isFirstShowBanner);
    EXPECT_FALSE(ads->bannerView->isVisible()) << "hidden until it has loaded";

    Frame(); // the loads answer
    EXPECT_EQ(sdk->calls.back(), "Show Banner#1");
    EXPECT_TRUE(ads->bannerView->isVisible());
    EXPECT_FALSE(ads->isFirstShowBanner);

    // Hidden by hand first, so that a second show on the refreshed load would be noticed.
    ads->bannerView->Hide();
    ads->bannerView->LoadAd(ads->GetAdRequest()); // a refresh
    Frame();
    EXPECT_EQ(sdk->Count("Show Banner"), 1) << "later loads change nothing";
    EXPECT_FALSE(ads->bannerView->isVisible());
}

TEST_F(AdmobTest, ABannerHiddenBeforeItsFirstLoadStaysHidden) {
    ads->Initial();
    // Falls between the request and its answer. The load still completes on the next frame, but
    // must not bring the banner up.
    ads->HideBanner();
    Frame();
    EXPECT_EQ(sdk->Count("Show Banner"), 0);
    EXPECT_FALSE(ads->bannerView->isVisible());
}

TEST_F(AdmobTest, BannerSizeByDevice) {
    struct Case {
        const char* model;
        bool android;
        // The iPhone and the iPad both pass android as false, so only the model string can tell
        // the small banner from the large one.
        int width, height;
    } cases[] = {{"iPhone12,1", false, 320, 50},
                 {"Pixel 7", true, 320, 50},
                 {"iPad8,1", false, 468, 60},
                 {"Desktop", false, 468, 60}};
    for (const Case& c : cases) {
        const AdSize s = OrnAdmob::BannerSizeFor(c.model, c.android);
        EXPECT_EQ(s.width, c.width) << c.model;
        EXPECT_EQ(s.height, c.height) << c.model;
    }
}

TEST_F(AdmobTest, InterstitialBeforeInitialDoesNothingAtAll) {
    // A draw of 0 would pass a probability of 1, so the silence below can only come from the
    // missing Initial.
    OrnAdmob::SetDrawForTests([] { return 0.0f; });
    ads->ShowInterstitialRandom(1);
    ads->ShowInterstitial();
    Frame();
    EXPECT_TRUE(sdk->calls.empty());
}

TEST_F(AdmobTest, TheGateDrawsOnlyWhenLoadedAndShowsBelowTheProbability) {
    Ready();
    float draw = 0;
    // The lambda reads the variable by reference, so a new value assigned below takes effect on
    // the next ask.
    OrnAdmob::SetDrawForTests([&draw] { return draw; });

    ads->ShowInterstitialRandom(0); // loaded, but 0 never shows
    // The test is a strict draw < probability: 0 < 0 is false. With <= the ad would show here.
    EXPECT_TRUE(sdk->calls.empty());

    draw = 1.0f; // the top of the range fails even a probability of 1
    ads->ShowInterstitialRandom(1);
    EXPECT_TRUE(sdk->calls.empty());

    // Just under the top of the range: 0.9999 < 1 holds, so it shows.
    draw = 0.9999f;
    ads->ShowInterstitialRandom(1);
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"Show Interstitial#1"}));

    // Shown, so no longer loaded: the next ask, even with 0, starts a new request.
    ads->ShowInterstitialRandom(0);
    // The list has not been cleared since the show, so that line is still first. The same call
    // with 0 made no request while an ad was loaded.
    EXPECT_EQ(sdk->calls,
              (std::vector<std::string>{"Show Interstitial#1",
                                        "CreateInterstitial#2 " + OrnGameConfig::AdmobInterstitial(),
                                        "Load Interstitial#2 " + Devices()}));
}

TEST_F(AdmobTest, FailedLoadsAreNotRetriedUntilAsked) {
    // One false for each kind fails its first load. Loads after that succeed, as the second
    // interstitial does below.
    sdk->bannerFills = {false};
    sdk->interstitialFills = {false};
    ads->Initial();
    engine->RunFrames(10);
    EXPECT_EQ(sdk->Count("Load "), 2) << "no retry timer";
    EXPECT_FALSE(ads->IsInterstitialLoaded()); // asking restarts loading
    EXPECT_EQ(sdk->Count("Load Interstitial#2"), 1);
    // The question above gave false and sent request #2 itself; this frame answers it, so the same
    // question now gives true.
    Frame();
    EXPECT_TRUE(ads->IsInterstitialLoaded());
    // Asking about the interstitial does not bring the failed banner back: its one load is still
    // the one from Initial.
    EXPECT_EQ(sdk->Count("Load Banner"), 1);
}

TEST_F(AdmobTest, ClosingAnInterstitialStartsExactlyOneRequest) {
    Ready();
    ads->ShowInterstitial();
    Frame(); // opened
    EXPECT_EQ(sdk->Count("CreateInterstitial"), 0);
    sdk->CloseShown();
    Frame();
    EXPECT_EQ(sdk->Count("CreateInterstitial"), 1);
    EXPECT_EQ(sdk->Count("Load Interstitial#2"), 1);
    // Further frames would bring out a second request. The question about loading could send one
    // too, so it comes last, when #2 is already loaded.
    engine->RunFrames(5);
    EXPECT_EQ(sdk->Count("CreateInterstitial"), 1);
    EXPECT_TRUE(ads->IsInterstitialLoaded());
}

TEST_F(AdmobTest, RewardedVideoCarriesTheMessageOfTheLastWatchThatStarted) {
    Ready();
    EXPECT_FALSE(ads->IsVedioLoaded()) << "the channel is idle until it is set up";
    // Ready does not set the video up, so this watch is ignored and its message is not stored.
    ads->WatchAds("before");
    EXPECT_EQ(ads->vedioMsg, "");

    std::vector<std::string> finished;
    int loadedHooks = 0;
    ads->onVideoFinishEvent = [&](const std::string& m) { finished.push_back(m); };
    ads->onVedioLoaded = [&] { ++loadedHooks; };
    ads->InitialRewardBasedVideo();
    EXPECT_EQ(sdk->calls.back(), "Load RewardedVideo#1 " + OrnGameConfig::AdmobReward() + " " + Devices());
    Frame();
    EXPECT_EQ(loadedHooks, 1);

    // Showing uses up the loaded video, and the message is stored only when a show starts. If the
    // refused second watch overwrote it, the reward below would carry the wrong text.
    ads->WatchAds("double coins");
    EXPECT_EQ(ads->vedioMsg, "double coins");
    ads->WatchAds("other"); // nothing loaded now: ignored
    EXPECT_EQ(ads->vedioMsg, "double coins");
    EXPECT_EQ(sdk->Count("Show RewardedVideo"), 1);

    // Reward and close reach the wrapper on the next frame. The finish hook gets the stored
    // message, not the reward's type "coins".
    sdk->WatchShownToEnd("coins", 10);
    Frame();
    EXPECT_EQ(finished, (std::vector<std::string>{"double coins"}));
    EXPECT_TRUE(Debug::HasLine("HandleRewardBasedVideoRewarded event received for 10 coins"));
    EXPECT_EQ(sdk->Count("Load RewardedVideo"), 2) << "the close reloads";
}

TEST_F(AdmobTest, DestructionFreesBannerAndInterstitialButNotTheSharedVideo) {
    Ready();
    ads->InitialRewardBasedVideo();
    sdk->calls.clear();
    // A second owner keeps the handle alive after the wrapper lets go, so it can still be asked
    // whether it is loaded.
    std::shared_ptr<AdHandle> banner = ads->bannerView;
    // Takes effect within the call, so the destroy lines can be checked without a frame. The
    // fixture's wrapper pointer must not be used after this.
    DestroyImmediate(ads->gameObject());
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"Destroy Banner#1", "Destroy Interstitial#1"}));
    EXPECT_FALSE(banner->IsLoaded());
    EXPECT_EQ(OrnAdmob::Instance(), nullptr);
    Frame(); // nothing left to answer, nothing breaks
}
