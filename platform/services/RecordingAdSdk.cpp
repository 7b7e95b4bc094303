/*
 * Stands in for an ad network: requests become text lines in calls, and outcomes are posted as
 * events. LoadAd takes its outcome from the queue for the ad's kind, while ShowAd remembers a
 * full-screen ad for CloseShown or WatchShownToEnd to finish. Ads are held through weak pointers,
 * so recording one does not keep it alive.
 */
#include "platform/services/RecordingAdSdk.h"

#include <algorithm>

namespace {
std::string Devices(const AdRequest& r) {
    std::string s = "[";
    for (size_t i = 0; i < r.testDevices.size(); ++i)
        s += (i ? "," : "") + r.testDevices[i];
    return s + "]";
}
std::string SizeText(AdSize s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}
} // namespace

std::string AdLabel(const AdHandle& ad) {
    const char* kind = ad.kind() == AdKind::Banner         ? "Banner"
                       : ad.kind() == AdKind::Interstitial ? "Interstitial"
                                                           : "RewardedVideo";
    return std::string(kind) + "#" + std::to_string(ad.serial());
}

void RecordingAdSdk::SetiOSAppPauseOnBackground(bool pause) {
    AdSdk::SetiOSAppPauseOnBackground(pause);
    calls.push_back(std::string("SetiOSAppPauseOnBackground ") + (pause ? "true" : "false"));
}

void RecordingAdSdk::OnCreated(AdHandle& ad) {
    m_created.push_back(ad.weak_from_this());
    std::string line = "Create" + AdLabel(ad);
    // Size and position are read through the banner type, hence the cast. A rewarded video gets
    // neither branch, so its unit id is logged by LoadAd instead.
    if (auto* b = dynamic_cast<AdBannerView*>(&ad))
        line += " " + ad.adUnitId() + " " + SizeText(b->size()) +
                (b->position() == AdPosition::Top ? " Top" : " Bottom");
    else if (ad.kind() == AdKind::Interstitial)
        line += " " + ad.adUnitId();
    calls.push_back(line);
}

void RecordingAdSdk::LoadAd(AdHandle& ad, const AdRequest& request) {
    std::string line = "Load " + AdLabel(ad);
    if (ad.kind() == AdKind::RewardedVideo)
        line += " " + ad.adUnitId();
    calls.push_back(line + " " + Devices(request));
    std::deque<bool>& script = ad.kind() == AdKind::Banner         ? bannerFills
                               : ad.kind() == AdKind::Interstitial ? interstitialFills
                                                                   : rewardedFills;
    bool fill = fillByDefault;
    // Each load uses up one entry of its kind. With bannerFills {false, true} the first banner
    // load fails, the second fills and the third follows fillByDefault.
    if (!script.empty()) {
        fill = script.front();
        script.pop_front();
    }
    if (fill)
        Post(ad, AdEvent::Loaded);
    else
        Post(ad, AdEvent::FailedToLoad, {"no fill", "", 0});
}

void RecordingAdSdk::ShowAd(AdHandle& ad) {
    calls.push_back("Show " + AdLabel(ad));
    // A banner is only logged: it posts no Opening and leaves m_shown alone, so a full-screen ad
    // can still be closed after a banner is shown.
    if (ad.kind() != AdKind::Banner) {
        m_shown = ad.weak_from_this();
        Post(ad, AdEvent::Opening);
        if (ad.kind() == AdKind::RewardedVideo)
            Post(ad, AdEvent::Started);
    }
}

void RecordingAdSdk::HideAd(AdBannerView& banner) {
    calls.push_back("Hide " + AdLabel(banner));
}

void RecordingAdSdk::DestroyAd(AdHandle& ad) {
    calls.push_back("Destroy " + AdLabel(ad));
}

void RecordingAdSdk::CloseShown() {
    if (auto ad = m_shown.lock()) {
        Post(*ad, AdEvent::Closed);
        // Forgetting the ad makes a second close do nothing instead of posting Closed twice.
        m_shown.reset();
    }
}

void RecordingAdSdk::WatchShownToEnd(const std::string& rewardType, double amount) {
    if (auto ad = m_shown.lock()) {
        Post(*ad, AdEvent::Rewarded, {"", rewardType, amount});
        Post(*ad, AdEvent::Closed);
        m_shown.reset();
    }
}

int RecordingAdSdk::Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

std::shared_ptr<AdHandle> RecordingAdSdk::Latest(AdKind kind) const {
    // Newest first, skipping handles that have already been freed; null when none of the kind is
    // left.
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
        if (auto ad = it->lock(); ad && ad->kind() == kind)
            return ad;
    return nullptr;
}

std::shared_ptr<RecordingAdSdk> RecordingAdSdk::InstallNew() {
    auto r = std::make_shared<RecordingAdSdk>();
    Install(r);
    return r;
}
