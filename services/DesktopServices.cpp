/*
 * Hands the desktop back-ends to the static service classes, then creates overlay objects that
 * outlive scene loads.
 */
#include "services/DesktopServices.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/services/DesktopAnalytics.h"
#include "platform/services/DesktopGameServices.h"
#include "platform/services/HouseAdSdk.h"
#include "services/HouseAdCatalog.h"
#include "services/HouseAdPacing.h"
#include "services/ServicesSettings.h"

#include <memory>

void DesktopServices::InstallBackends(bool noAds) {
    const std::string folder = Application::persistentDataPath();
    // The catalogue goes in as a function, so the ads are not built here but when the SDK calls
    // it.
    auto ads = std::make_shared<HouseAdSdk>(&HouseAdCatalog::Build);
    // Must come before the move below, which leaves ads null.
    ads->SetInterstitialCap(HouseAdPacing::Cap());
    AdSdk::Install(std::move(ads));
    GameServices::Install(
        std::make_unique<DesktopGameServices>(folder, DesktopGameServices::DesktopUserName()));
    AnalyticsService::Install(std::make_unique<DesktopAnalytics>(folder));
    ServicesSettings::SetNoAdsThisRun(noAds);
}

void DesktopServices::AttachUI() {
    // A path that yields no object is skipped, and the remaining overlays are still created.
    for (const char* path : {"ServicesUI/HouseBanner", "ServicesUI/HouseInterstitial",
                             "ServicesUI/Leaderboard", "RecordsUI/WorldBoard", "ServicesUI/Toast"})
        if (GameObject* go = InstantiatePath(path))
            DontDestroyOnLoad(go);
}
