#pragma once
// The desktop's advertising network: "house ads", the game's own messages about itself. Every
// load fills from the inventory the game supplies (asked afresh per load, so the messages follow
// the player's progress) or fails when it is empty or ads are switched off. Nothing is fetched
// from anywhere. Like a real network it keeps a frequency cap on interstitials (see
// InterstitialCap) and refreshes a banner's message in place when asked. The game's UI draws
// what this holds: the visible banner's message and the interstitial on screen, which the
// player closes with CloseOnScreen.

#include "platform/services/AdSdk.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HouseAdSdk final : public AdSdk {
public:
    struct Creative {
        std::string headline;
        std::string body;
    };
    using Inventory = std::function<std::vector<Creative>()>;

    // When an interstitial may fill: only while `mayFill` says so (the game's rule, such as
    // enough races this session) and once `secondsBetween` seconds of `clock` have passed since
    // the last interstitial was shown. Otherwise the load fails as a capped network's does. The
    // default caps nothing; the clock defaults to the real time since start.
    struct InterstitialCap {
        std::function<bool()> mayFill;
        double secondsBetween = 0;
        std::function<double()> clock;
    };

    explicit HouseAdSdk(Inventory inventory) : m_inventory(std::move(inventory)) {}

    void SetInterstitialCap(InterstitialCap cap) { m_cap = std::move(cap); }
    // Fills the banner anew from the inventory, in the same slot of the rotation, so its numbers
    // follow the player's progress. Nothing changes for a banner that never filled.
    void RefreshBanner();
    // Off: loads fail and nothing is drawn, until switched on again.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }

    void LoadAd(AdHandle& ad, const AdRequest& request) override;
    void ShowAd(AdHandle& ad) override;
    void DestroyAd(AdHandle& ad) override;

    // The banner to draw now (loaded, visible, not destroyed, ads on), or null.
    const AdBannerView* VisibleBanner() const;
    // The message a loaded ad carries; null for an ad that never filled.
    const Creative* CreativeOf(const AdHandle& ad) const;
    // The interstitial being shown, or null.
    const AdHandle* OnScreen() const { return m_onScreen.get(); }
    // The player closed it: Closed is raised on the next dispatch.
    void CloseOnScreen();

    // The house SDK when it is the installed one, else null.
    static HouseAdSdk* Installed();

private:
    bool Capped() const;
    double Now() const;

    Inventory m_inventory;
    InterstitialCap m_cap;
    bool m_enabled = true;
    bool m_shownOnce = false;
    double m_lastShown = 0; // on the cap's clock
    size_t m_next = 0; // rotates through the inventory
    struct Fill {
        std::weak_ptr<AdHandle> ad; // an address is only trusted while its ad lives
        Creative creative;
        size_t slot = 0;
    };
    std::map<const AdHandle*, Fill> m_filled;
    std::weak_ptr<AdBannerView> m_banner;
    std::shared_ptr<AdHandle> m_onScreen; // kept alive while on screen
};
