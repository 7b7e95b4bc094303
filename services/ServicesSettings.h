#pragma once
// The player's switches for the services, kept in the preference store beside the game's own
// keys: "AdsEnabled" and "AnalyticsEnabled" (int 1/0, missing counts as 1). `--no-ads` turns
// ads off for one run without touching the stored choice. Changes apply at once to the
// installed desktop backends; the player's leaderboard name lives with the profile.

#include <string>

class ServicesSettings {
public:
    ServicesSettings() = delete;
    static constexpr const char* kAdsEnabled = "AdsEnabled";
    static constexpr const char* kAnalyticsEnabled = "AnalyticsEnabled";

    static bool AdsEnabled();
    static void SetAdsEnabled(bool on);
    static bool AnalyticsEnabled();
    static void SetAnalyticsEnabled(bool on);
    static void SetNoAdsThisRun(bool noAds);

    // The name on the leaderboards ("" when there is no desktop profile); renaming keeps what
    // PlayerName::Clean leaves and returns it.
    static std::string PlayerName();
    static std::string SetPlayerName(const std::string& name);

    // Pushes the stored switches to the installed backends.
    static void Apply();
};
