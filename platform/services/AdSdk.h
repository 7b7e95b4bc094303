#pragma once
// The advertising SDK as the game sees it: banner views, interstitials and the shared rewarded
// video, each a handle (see AdHandle). A backend decides what a load brings and raises the
// events. Events are queued and handed to the listeners by DispatchEvents, which the game calls
// once per frame on the main thread, as mobile plugins forward their network callbacks to the
// game's update. An event raised during a dispatch waits for the next one.
//
// One SDK is installed at a time: the app installs the desktop house ads, tests a RecordingAdSdk;
// without either, NullAdSdk answers every load with a failure.

#include "platform/services/AdBannerView.h"
#include "platform/services/AdInterstitial.h"
#include "platform/services/AdRewardedVideo.h"

#include <memory>
#include <string>
#include <vector>

class AdSdk : public std::enable_shared_from_this<AdSdk> {
public:
    virtual ~AdSdk() = default;

    std::shared_ptr<AdBannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position);
    std::shared_ptr<AdInterstitial> CreateInterstitial(const std::string& adUnitId);
    // The one rewarded-video object, created on the first request.
    std::shared_ptr<AdRewardedVideo> RewardedVideo();
    // iOS only: pause the app while an ad covers it. Recorded, otherwise ignored on desktop.
    virtual void SetiOSAppPauseOnBackground(bool pause) { m_pauseOnBackground = pause; }
    bool iOSAppPauseOnBackground() const { return m_pauseOnBackground; }

    void DispatchEvents();
    size_t pendingEvents() const { return m_queue.size(); }

    // Backend work, called by the handles. A load must end in Loaded or FailedToLoad (posted).
    virtual void LoadAd(AdHandle& ad, const AdRequest& request) = 0;
    virtual void ShowAd(AdHandle& ad) = 0;
    virtual void HideAd(AdBannerView& /*banner*/) {}
    virtual void DestroyAd(AdHandle& /*ad*/) {}

    static AdSdk& Current();
    static void Install(std::shared_ptr<AdSdk> sdk);

protected:
    virtual void OnCreated(AdHandle& /*ad*/) {}
    // Queues an event of `ad` for the next dispatch.
    void Post(AdHandle& ad, AdEvent event, AdEventArgs args = {});

private:
    struct Pending {
        std::weak_ptr<AdHandle> ad;
        AdEvent event;
        AdEventArgs args;
    };
    std::vector<Pending> m_queue;
    std::shared_ptr<AdRewardedVideo> m_rewarded;
    int m_banners = 0;
    int m_interstitials = 0;
    bool m_pauseOnBackground = false;
};
