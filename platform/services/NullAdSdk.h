#pragma once

#include "platform/services/AdSdk.h"

// No network: every load fails, nothing is ever shown.
class NullAdSdk final : public AdSdk {
public:
    void LoadAd(AdHandle& ad, const AdRequest& request) override;
    void ShowAd(AdHandle&) override {}
};
