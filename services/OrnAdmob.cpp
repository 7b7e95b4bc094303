/*
 * Drives three ad channels through one SDK: a banner, interstitials and a rewarded video. Initial
 * creates the first two and starts their loads; the rewarded video has its own start,
 * InitialRewardBasedVideo, which has to run before WatchAds can show anything. Each ad object gets
 * member handlers hooked on through Bind, and these are reached from Update, which pumps the SDK's
 * events. The handlers keep the cycle going: a closed interstitial or video asks for the next one,
 * and isFirstShowBanner decides whether a loaded banner appears by itself.
 */
#include "services/OrnAdmob.h"

#include "foundation/OrnGameConfig.h"
#include "platform/core/Debug.h"
#include "platform/core/StaticReset.h"
#include "platform/math/Random.h"
#include "platform/services/AdSdk.h"

#include <cstdio>

namespace {
// Holds the replacement for the random draw, null when Random::value is to be used. The first call
// also registers a reset hook, once, which calls back into Draw to clear the replacement, so a
// test's draw does not outlive a static reset.
std::function<float()>& Draw() {
    static std::function<float()> draw;
    static const bool registered = [] {
        StaticReset::Register([] { Draw() = nullptr; });
        return true;
    }();
    (void)registered;
    return draw;
}

// What the banner-size rule asks about the device. A desktop is neither an iPhone nor Android.
#if defined(__ANDROID__)
constexpr bool kAndroid = true;
#else
constexpr bool kAndroid = false;
#endif
constexpr const char* kDeviceModel = "Desktop";

// Binds an SDK event to one of our handlers; an event that comes after we are gone is dropped.
template <class Handler> AdHandle::Listener Bind(OrnAdmob* self, Handler handler) {
    Ref<OrnAdmob> ref(self);
    // The Ref is captured by value and asked again at each event, because a listener can outlast
    // the component it was bound to.
    return [ref, handler](AdHandle& sender, const AdEventArgs& args) {
        if (OrnAdmob* a = ref.Get())
            (a->*handler)(sender, args);
    };
}
} // namespace

void OrnAdmob::SetDrawForTests(std::function<float()> draw) {
    Draw() = std::move(draw);
}

// Android gets the standard banner whatever its model; elsewhere the model must contain "iPhone",
// matched with case. So "iPhone12,1" gives Banner, while "iPad8,1" and "Desktop" give IABBanner.
AdSize OrnAdmob::BannerSizeFor(const std::string& deviceModel, bool isAndroid) {
    if (deviceModel.find("iPhone") != std::string::npos || isAndroid)
        return AdSize::Banner();
    return AdSize::IABBanner();
}

void OrnAdmob::Initial() {
    // A second pass would replace both ad objects and load them again. The flag is set last and
    // also gates ShowInterstitialRandom and ShowInterstitial.
    if (isInit)
        return;
    OrnSingletonMono::Initial();
    AdSdk::Current().SetiOSAppPauseOnBackground(true);
    RequestBanner();
    RequestInterstitial();
    isInit = true;
}

AdRequest OrnAdmob::GetAdRequest() const {
    AdRequest request;
    request.testDevices = {OrnGameConfig::AdmobTestDevice1(), OrnGameConfig::AdmobTestDevice2()};
    return request;
}

void OrnAdmob::RequestBanner() {
    const AdSize size = BannerSizeFor(kDeviceModel, kAndroid);
    bannerView = AdSdk::Current().CreateBanner(OrnGameConfig::AdmobBanner(), size, AdPosition::Top);
    bannerView->On(AdEvent::Loaded, Bind(this, &OrnAdmob::OnBannerAdLoaded));
    bannerView->On(AdEvent::FailedToLoad, Bind(this, &OrnAdmob::OnBannerAdFailedToLoad));
    bannerView->On(AdEvent::Opening, Bind(this, &OrnAdmob::OnBannerAdOpened));
    bannerView->On(AdEvent::Closed, Bind(this, &OrnAdmob::OnBannerAdClosed));
    bannerView->On(AdEvent::LeavingApplication, Bind(this, &OrnAdmob::OnBannerAdLeavingApplication));
    bannerView->LoadAd(GetAdRequest());
    // The banner stays hidden while it loads, and OnBannerAdLoaded shows it if isFirstShowBanner
    // is still set. Setting the flag after LoadAd is early enough, since the load event waits for
    // Update.
    bannerView->Hide();
    isFirstShowBanner = true;
}

void OrnAdmob::ShowBanner() {
    if (bannerView)
        bannerView->Show();
}

void OrnAdmob::HideBanner() {
    if (bannerView)
        bannerView->Hide();
    // Clearing the flag cancels the automatic first show: a banner hidden before its load finishes
    // stays hidden until ShowBanner is called.
    isFirstShowBanner = false;
}

void OrnAdmob::RequestInterstitial() {
    // The one it replaces is dropped, not destroyed: it may still be on screen, and its close
    // must still reach us.
    interstitial = AdSdk::Current().CreateInterstitial(OrnGameConfig::AdmobInterstitial());
    interstitial->On(AdEvent::Loaded, Bind(this, &OrnAdmob::OnInterstitialAdLoaded));
    interstitial->On(AdEvent::FailedToLoad, Bind(this, &OrnAdmob::OnInterstitialAdFailedToLoad));
    interstitial->On(AdEvent::Opening, Bind(this, &OrnAdmob::OnInterstitialAdOpened));
    interstitial->On(AdEvent::Closed, Bind(this, &OrnAdmob::OnInterstitialAdClosed));
    interstitial->On(AdEvent::LeavingApplication, Bind(this, &OrnAdmob::OnInterstitialAdLeavingApplication));
    interstitial->LoadAd(GetAdRequest());
}

// More than a query: when nothing is ready it starts a fresh request and still answers false, so
// only a later call, after the load has finished, can answer true.
bool OrnAdmob::IsInterstitialLoaded() {
    if (interstitial && interstitial->IsLoaded())
        return true;
    RequestInterstitial();
    return false;
}

void OrnAdmob::ShowInterstitialRandom(float pecent) {
    if (!isInit)
        return;
    if (!IsInterstitialLoaded())
        return;
    // Drawn only once an ad is ready, so a missing ad uses up no random number. The chance is a
    // fraction, not a number out of 100: with 0.3, a draw of 0.25 shows the ad and a draw of 0.3
    // does not.
    const float r = Draw() ? Draw()() : Random::value();
    if (r < pecent)
        interstitial->Show();
}

// Unlike the random variant, this starts no request when nothing is loaded.
void OrnAdmob::ShowInterstitial() {
    if (isInit && interstitial && interstitial->IsLoaded())
        interstitial->Show();
}

// The handlers are hooked to the SDK's rewarded-video object once, here. Later loads reuse that
// object and pass the ad unit with each LoadAd, so HandleRewardBasedVideoClosed needs only
// RequestRewardBasedVideo.
void OrnAdmob::InitialRewardBasedVideo() {
    rewardBasedVideo = AdSdk::Current().RewardedVideo();
    rewardBasedVideo->On(AdEvent::Loaded, Bind(this, &OrnAdmob::HandleRewardBasedVideoLoaded));
    rewardBasedVideo->On(AdEvent::FailedToLoad, Bind(this, &OrnAdmob::HandleRewardBasedVideoFailedToLoad));
    rewardBasedVideo->On(AdEvent::Opening, Bind(this, &OrnAdmob::HandleRewardBasedVideoOpened));
    rewardBasedVideo->On(AdEvent::Started, Bind(this, &OrnAdmob::HandleRewardBasedVideoStarted));
    rewardBasedVideo->On(AdEvent::Rewarded, Bind(this, &OrnAdmob::HandleRewardBasedVideoRewarded));
    rewardBasedVideo->On(AdEvent::Closed, Bind(this, &OrnAdmob::HandleRewardBasedVideoClosed));
    rewardBasedVideo->On(AdEvent::LeavingApplication,
                         Bind(this, &OrnAdmob::HandleRewardBasedVideoLeftApplication));
    RequestRewardBasedVideo();
}

void OrnAdmob::RequestRewardBasedVideo() {
    if (rewardBasedVideo)
        rewardBasedVideo->LoadAd(GetAdRequest(), OrnGameConfig::AdmobReward());
}

bool OrnAdmob::IsVedioLoaded() const {
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

// Without a loaded video the call does nothing and msg is lost. Otherwise msg waits in vedioMsg
// until the reward event hands it to onVideoFinishEvent.
void OrnAdmob::WatchAds(const std::string& msg) {
    if (!IsVedioLoaded())
        return;
    rewardBasedVideo->Show();
    vedioMsg = msg;
}

void OrnAdmob::OnBannerAdLoaded(AdHandle&, const AdEventArgs&) {
    // Later loads find the flag down and leave the banner shown or hidden as it was.
    if (isFirstShowBanner) {
        ShowBanner();
        isFirstShowBanner = false;
    }
}
void OrnAdmob::OnBannerAdFailedToLoad(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::OnBannerAdOpened(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::OnBannerAdClosed(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::OnBannerAdLeavingApplication(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::OnInterstitialAdLoaded(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::OnInterstitialAdFailedToLoad(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::OnInterstitialAdOpened(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::OnInterstitialAdClosed(AdHandle&, const AdEventArgs&) {
    RequestInterstitial();
}
void OrnAdmob::OnInterstitialAdLeavingApplication(AdHandle&, const AdEventArgs&) {}

void OrnAdmob::HandleRewardBasedVideoLoaded(AdHandle&, const AdEventArgs&) {
    if (onVedioLoaded)
        onVedioLoaded();
}
void OrnAdmob::HandleRewardBasedVideoFailedToLoad(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::HandleRewardBasedVideoOpened(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::HandleRewardBasedVideoStarted(AdHandle&, const AdEventArgs&) {}
void OrnAdmob::HandleRewardBasedVideoClosed(AdHandle&, const AdEventArgs&) {
    RequestRewardBasedVideo();
}
void OrnAdmob::HandleRewardBasedVideoRewarded(AdHandle&, const AdEventArgs& args) {
    char amount[64];
    // The %g format drops trailing zeros, so 10.0 is logged as "10" and 2.5 as "2.5".
    std::snprintf(amount, sizeof amount, "%g", args.rewardAmount);
    Debug::LogDeveloper(std::string("HandleRewardBasedVideoRewarded event received for ") + amount + " " +
                        args.rewardType);
    if (onVideoFinishEvent)
        onVideoFinishEvent(vedioMsg);
}
void OrnAdmob::HandleRewardBasedVideoLeftApplication(AdHandle&, const AdEventArgs&) {}

void OrnAdmob::Update() {
    AdSdk::Current().DispatchEvents();
}

// The ads are destroyed explicitly here, since merely dropping the pointer, as RequestInterstitial
// does, can leave an ad on screen. With the pointers null, a later ShowBanner or ShowInterstitial
// does nothing.
void OrnAdmob::OnDestroy() {
    MarkQuitting();
    if (bannerView)
        bannerView->Destroy();
    bannerView = nullptr;
    if (interstitial)
        interstitial->Destroy();
    interstitial = nullptr;
}
