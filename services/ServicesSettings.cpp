/*
 * Keeps the player's ad and analytics choices in PlayerPrefs and hands them to the desktop
 * backends. Each switch is changed first and then Apply reads all of them back, so one setter
 * refreshes both backends. The switch for a single run lives only in memory.
 */
#include "services/ServicesSettings.h"

#include "platform/core/PlayerPrefs.h"
#include "platform/core/StaticReset.h"
#include "platform/services/DesktopAnalytics.h"
#include "platform/services/DesktopGameServices.h"
#include "platform/services/HouseAdSdk.h"
#include "services/OrnRecords.h"

namespace {
bool& NoAds() {
    static bool noAds = false;
    // Registers the reset once, on the first call, however often the flag is read later.
    static const bool registered = [] {
        StaticReset::Register([] { NoAds() = false; });
        return true;
    }();
    (void)registered;
    return noAds;
}
} // namespace

bool ServicesSettings::AdsEnabled() {
    return PlayerPrefs::GetInt(kAdsEnabled, 1) > 0;
}

void ServicesSettings::SetAdsEnabled(bool on) {
    PlayerPrefs::SetInt(kAdsEnabled, on ? 1 : 0);
    Apply();
}

bool ServicesSettings::AnalyticsEnabled() {
    return PlayerPrefs::GetInt(kAnalyticsEnabled, 1) > 0;
}

void ServicesSettings::SetAnalyticsEnabled(bool on) {
    PlayerPrefs::SetInt(kAnalyticsEnabled, on ? 1 : 0);
    Apply();
}

void ServicesSettings::SetNoAdsThisRun(bool noAds) {
    NoAds() = noAds;
    Apply();
}

std::string ServicesSettings::PlayerName() {
    DesktopGameServices* gs = DesktopGameServices::Installed();
    return gs && gs->store().player() ? gs->store().player()->name : "";
}

std::string ServicesSettings::SetPlayerName(const std::string& name) {
    DesktopGameServices* gs = DesktopGameServices::Installed();
    // Without installed game services this is empty, and the record boards then keep the name they
    // had.
    const std::string kept = gs ? gs->RenamePlayer(name) : "";
    // The world's boards show the same name.
    if (OrnRecords* records = OrnRecords::Existing(); records && !kept.empty())
        records->Rename(kept);
    return kept;
}

void ServicesSettings::Apply() {
    // Both switches must agree: a stored 1 with NoAds() true still gives false.
    if (HouseAdSdk* ads = HouseAdSdk::Installed())
        ads->SetEnabled(AdsEnabled() && !NoAds());
    if (DesktopAnalytics* a = DesktopAnalytics::Installed())
        a->SetEnabled(AnalyticsEnabled());
}
