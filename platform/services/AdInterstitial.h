#pragma once

#include "platform/services/AdHandle.h"

// A full-screen ad, shown once per load.
class AdInterstitial final : public AdHandle {
public:
    AdInterstitial(std::weak_ptr<AdSdk> sdk, std::string adUnitId, int serial)
        : AdHandle(std::move(sdk), AdKind::Interstitial, std::move(adUnitId), serial) {}
    void LoadAd(const AdRequest& request);
    void Show();
};
