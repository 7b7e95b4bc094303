/*
 * Fills ads from a supplied list of messages and reports outcomes through Post. LoadAd picks a
 * creative and files it in m_filled under the ad's address; ShowAd puts a full-screen ad in
 * m_onScreen, and CloseOnScreen ends it and drops its fill. Banners skip that path: LoadAd
 * remembers the latest one, and VisibleBanner decides at each call whether it is to be drawn.
 */
#include "platform/services/HouseAdSdk.h"

#include "platform/core/Time.h"

double HouseAdSdk::Now() const {
    return m_cap.clock ? m_cap.clock() : Time::realtimeAsDouble();
}

bool HouseAdSdk::Capped() const {
    if (m_cap.mayFill && !m_cap.mayFill())
        return true;
    // The wait runs from the last showing, not the last load: with 60 seconds between and a
    // showing at 100, loads fail until the clock reads 160.
    return m_shownOnce && Now() - m_lastShown < m_cap.secondsBetween;
}

void HouseAdSdk::LoadAd(AdHandle& ad, const AdRequest&) {
    if (ad.kind() == AdKind::Banner)
        m_banner = std::static_pointer_cast<AdBannerView>(ad.shared_from_this());
    // The map is keyed by address, and a new ad may get the address of a dead one, so dead entries
    // go before the key is used.
    std::erase_if(m_filled, [](const auto& f) { return f.second.ad.expired(); });
    if (m_enabled && ad.kind() == AdKind::Interstitial && Capped()) {
        m_filled.erase(&ad);
        Post(ad, AdEvent::FailedToLoad, {"frequency cap: no interstitial yet", "", 0});
        return;
    }
    std::vector<Creative> stock = m_enabled && m_inventory ? m_inventory() : std::vector<Creative>{};
    if (stock.empty()) {
        m_filled.erase(&ad);
        Post(ad, AdEvent::FailedToLoad, {m_enabled ? "no house ad to show" : "ads are switched off", "", 0});
        return;
    }
    // The slot is kept unreduced so that RefreshBanner can reduce it again by the stock of that
    // moment: slot 4 is message 1 of 3, but message 4 once there are 5.
    const size_t slot = m_next++;
    m_filled[&ad] = {ad.weak_from_this(), stock[slot % stock.size()], slot};
    Post(ad, AdEvent::Loaded);
}

void HouseAdSdk::RefreshBanner() {
    auto b = m_banner.lock();
    if (!b)
        return;
    auto it = m_filled.find(b.get());
    if (it == m_filled.end() || it->second.ad.expired() || !m_enabled || !m_inventory)
        return;
    const std::vector<Creative> stock = m_inventory();
    if (!stock.empty())
        it->second.creative = stock[it->second.slot % stock.size()];
}

void HouseAdSdk::ShowAd(AdHandle& ad) {
    if (ad.kind() == AdKind::Banner || !m_enabled)
        return; // a banner's visibility is its own flag
    m_onScreen = ad.shared_from_this();
    if (ad.kind() == AdKind::Interstitial) {
        m_shownOnce = true;
        m_lastShown = Now();
    }
    Post(ad, AdEvent::Opening);
    if (ad.kind() == AdKind::RewardedVideo)
        Post(ad, AdEvent::Started);
}

void HouseAdSdk::DestroyAd(AdHandle& ad) {
    m_filled.erase(&ad);
    if (m_onScreen.get() == &ad)
        m_onScreen.reset();
}

const AdBannerView* HouseAdSdk::VisibleBanner() const {
    auto b = m_banner.lock();
    if (!m_enabled || !b || !b->isVisible() || !b->IsLoaded())
        return nullptr;
    return b.get();
}

const HouseAdSdk::Creative* HouseAdSdk::CreativeOf(const AdHandle& ad) const {
    auto it = m_filled.find(&ad);
    if (it == m_filled.end() || it->second.ad.expired())
        return nullptr;
    return &it->second.creative;
}

void HouseAdSdk::CloseOnScreen() {
    if (!m_onScreen)
        return;
    // Moving the pointer out clears the screen before the events are posted, while the local copy
    // keeps the ad alive until its fill is erased.
    std::shared_ptr<AdHandle> ad = std::move(m_onScreen);
    // A house video pays out when closed: there is nothing to sit through.
    if (ad->kind() == AdKind::RewardedVideo)
        Post(*ad, AdEvent::Rewarded, {"", "reward", 1});
    Post(*ad, AdEvent::Closed);
    m_filled.erase(ad.get());
}

HouseAdSdk* HouseAdSdk::Installed() {
    return dynamic_cast<HouseAdSdk*>(&AdSdk::Current());
}
