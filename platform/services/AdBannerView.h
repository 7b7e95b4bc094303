#pragma once

#include "platform/services/AdHandle.h"

// A banner: loaded into a fixed place on the screen, shown and hidden at will.
class AdBannerView final : public AdHandle {
public:
    AdBannerView(std::weak_ptr<AdSdk> sdk, std::string adUnitId, int serial, AdSize size, AdPosition position)
        : AdHandle(std::move(sdk), AdKind::Banner, std::move(adUnitId), serial), m_size(size),
          m_position(position) {}
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    AdSize size() const { return m_size; }
    AdPosition position() const { return m_position; }
    bool isVisible() const { return m_visible && !isDestroyed(); }
    void SetVisible(bool v) { m_visible = v; }

private:
    AdSize m_size;
    AdPosition m_position;
    bool m_visible = true; // a banner shows where it loads unless hidden
};
