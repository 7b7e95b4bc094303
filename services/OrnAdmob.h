#pragma once
// Advertising: a banner at the top of the screen, interstitials offered when a race screen
// goes away, and a rewarded-video channel that nothing uses yet. One initialisation; every
// request is built fresh; the banner shows on its first load only; interstitials reload after
// each close and whenever one is asked for and none is there. The SDK's events reach the
// handlers on the main thread: this component dispatches them once per frame.

#include "foundation/OrnSingletonMono.h"

#include <functional>
#include <memory>
#include <string>

class AdBannerView;
class AdHandle;
class AdInterstitial;
class AdRewardedVideo;
struct AdEventArgs;
struct AdRequest;
struct AdSize;
class Reflector;

class OrnAdmob : public OrnSingletonMono<OrnAdmob> {
public:
    using OnAdsEvent = std::function<void()>;
    using OnAdsEventMsg = std::function<void(const std::string& msg)>;

    OnAdsEventMsg onBannerEvent; // nothing raises it
    OnAdsEventMsg onVideoFinishEvent;
    OnAdsEvent onVedioLoaded;
    bool isFirstShowBanner = false;
    std::shared_ptr<AdBannerView> bannerView;
    std::shared_ptr<AdInterstitial> interstitial;
    std::shared_ptr<AdRewardedVideo> rewardBasedVideo;
    std::string vedioMsg;
    bool isInit = false;

    void Initial() override;
    AdRequest GetAdRequest() const;
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void RequestInterstitial();
    bool IsInterstitialLoaded();
    void ShowInterstitialRandom(float pecent);
    void ShowInterstitial();
    void InitialRewardBasedVideo();
    void RequestRewardBasedVideo();
    bool IsVedioLoaded() const;
    void WatchAds(const std::string& msg);

    void OnBannerAdLoaded(AdHandle& sender, const AdEventArgs& args);
    void OnBannerAdFailedToLoad(AdHandle& sender, const AdEventArgs& args);
    void OnBannerAdOpened(AdHandle& sender, const AdEventArgs& args);
    void OnBannerAdClosed(AdHandle& sender, const AdEventArgs& args);
    void OnBannerAdLeavingApplication(AdHandle& sender, const AdEventArgs& args);
    void OnInterstitialAdLoaded(AdHandle& sender, const AdEventArgs& args);
    void OnInterstitialAdFailedToLoad(AdHandle& sender, const AdEventArgs& args);
    void OnInterstitialAdOpened(AdHandle& sender, const AdEventArgs& args);
    void OnInterstitialAdClosed(AdHandle& sender, const AdEventArgs& args);
    void OnInterstitialAdLeavingApplication(AdHandle& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoLoaded(AdHandle& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoFailedToLoad(AdHandle& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoOpened(AdHandle& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoStarted(AdHandle& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoClosed(AdHandle& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(AdHandle& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoLeftApplication(AdHandle& sender, const AdEventArgs& args);

    // Phones get the standard banner, everything else the full IAB banner.
    static AdSize BannerSizeFor(const std::string& deviceModel, bool isAndroid);
    // The draw of ShowInterstitialRandom, uniform on [0, 1]; tests replace it (null restores).
    static void SetDrawForTests(std::function<float()> draw);

    void Update() override;
    void OnDestroy() override;
    static void Reflect(Reflector& /*r*/) {}
};
