#pragma once
// Puts the desktop's service backends in place and their faces on screen: the house ads, the
// local leaderboards and the analytics file in the data folder, then the banner, interstitial,
// toast and leaderboard overlays (templates under "ServicesUI/", kept across scene loads).
// The app calls it once, after the engine starts and before the first scene; tests call the
// parts they need.

class DesktopServices {
public:
    DesktopServices() = delete;
    static void InstallBackends(bool noAds);
    static void AttachUI();
};
