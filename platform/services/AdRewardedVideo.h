#pragma once

#include "platform/services/AdHandle.h"

// The SDK's one rewarded-video object; the ad unit is named with each load.
class AdRewardedVideo final : public AdHandle {
public:
    AdRewardedVideo(std::weak_ptr<AdSdk> sdk, int serial)
        : AdHandle(std::move(sdk), AdKind::RewardedVideo, "", serial) {}
    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    void Show();
};
