#pragma once
// An advertising SDK for tests: it keeps a log of every call the game makes and answers loads
// as the test scripted them (fills and failures per kind, in order; `fillByDefault` after the
// script runs out). The answers arrive through DispatchEvents like a network's, and the test
// plays the player's part: closing an interstitial, watching a video to its reward.

#include "platform/services/AdSdk.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class RecordingAdSdk final : public AdSdk {
public:
    // "CreateBanner#1 unit 468x60 Top", "Load Banner#1 [dev1,dev2]", "Hide Banner#1",
    // "Show Interstitial#2", "Destroy Interstitial#1", "Load RewardedVideo#1 unit [..]" ...
    std::vector<std::string> calls;
    std::deque<bool> bannerFills, interstitialFills, rewardedFills;
    bool fillByDefault = true;

    void SetiOSAppPauseOnBackground(bool pause) override;
    void LoadAd(AdHandle& ad, const AdRequest& request) override;
    void ShowAd(AdHandle& ad) override;
    void HideAd(AdBannerView& banner) override;
    void DestroyAd(AdHandle& ad) override;

    // The player closes the interstitial or video on screen (Closed is queued).
    void CloseShown();
    // The player watches the shown video to its end: Rewarded, then Closed.
    void WatchShownToEnd(const std::string& rewardType, double amount);

    // Calls whose text starts with `prefix`.
    int Count(const std::string& prefix) const;
    // The most recently created handle of a kind.
    std::shared_ptr<AdHandle> Latest(AdKind kind) const;

    static std::shared_ptr<RecordingAdSdk> InstallNew();

protected:
    void OnCreated(AdHandle& ad) override;

private:
    std::vector<std::weak_ptr<AdHandle>> m_created;
    std::weak_ptr<AdHandle> m_shown;
};

// "Banner#1", "Interstitial#2", "RewardedVideo#1".
std::string AdLabel(const AdHandle& ad);
