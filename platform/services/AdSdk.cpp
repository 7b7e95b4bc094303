/*
 * Creates the ad handles, queues their events and delivers them later. Handles refer to the SDK
 * weakly and queued events refer to their handle weakly, so neither keeps the other alive; the
 * rewarded video alone is also held here.
 */
#include "platform/services/AdSdk.h"

#include "platform/services/NullAdSdk.h"
#include "platform/services/ServiceSlot.h"

AdSdk& AdSdk::Current() {
    auto& s = ServiceSlot<std::shared_ptr<AdSdk>>();
    if (!s)
        s = std::make_shared<NullAdSdk>();
    return *s;
}

void AdSdk::Install(std::shared_ptr<AdSdk> sdk) {
    ServiceSlot<std::shared_ptr<AdSdk>>() = std::move(sdk);
}

std::shared_ptr<AdBannerView> AdSdk::CreateBanner(const std::string& adUnitId, AdSize size,
                                                  AdPosition position) {
    // weak_from_this() needs an SDK owned by a shared_ptr, or the handle starts without one. The
    // pre-increment makes the first serial 1.
    auto b = std::make_shared<AdBannerView>(weak_from_this(), adUnitId, ++m_banners, size, position);
    OnCreated(*b);
    return b;
}

std::shared_ptr<AdInterstitial> AdSdk::CreateInterstitial(const std::string& adUnitId) {
    auto i = std::make_shared<AdInterstitial>(weak_from_this(), adUnitId, ++m_interstitials);
    OnCreated(*i);
    return i;
}

std::shared_ptr<AdRewardedVideo> AdSdk::RewardedVideo() {
    if (!m_rewarded) {
        m_rewarded = std::make_shared<AdRewardedVideo>(weak_from_this(), 1);
        OnCreated(*m_rewarded);
    }
    return m_rewarded;
}

void AdSdk::Post(AdHandle& ad, AdEvent event, AdEventArgs args) {
    m_queue.push_back({ad.weak_from_this(), event, std::move(args)});
}

void AdSdk::DispatchEvents() {
    // Listeners may load or show again; what that raises waits for the next dispatch.
    std::vector<Pending> now;
    // Swapping empties m_queue first, so a Post from a listener cannot disturb this loop.
    now.swap(m_queue);
    for (Pending& p : now) {
        std::shared_ptr<AdHandle> ad = p.ad.lock();
        if (!ad || ad->isDestroyed())
            continue; // the game let go of it: nobody to tell
        // The loaded state changes before listeners run, so a Loaded listener can call Show at
        // once.
        if (p.event == AdEvent::Loaded)
            ad->SetLoaded(true);
        else if (p.event == AdEvent::FailedToLoad)
            ad->SetLoaded(false);
        ad->Raise(p.event, p.args);
    }
}
