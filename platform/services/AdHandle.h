#pragma once
// A handle on one ad object of the advertising SDK (a banner view, an interstitial, the shared
// rewarded video). The handle keeps the listeners and the loaded state; the SDK that created it
// does the loading and showing and raises the events, which reach the listeners on the main
// thread when the SDK dispatches them (once per frame), never inside the call that caused them.

#include "platform/services/AdTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AdSdk;

enum class AdKind { Banner, Interstitial, RewardedVideo };

class AdHandle : public std::enable_shared_from_this<AdHandle> {
public:
    using Listener = std::function<void(AdHandle& sender, const AdEventArgs& args)>;

    AdHandle(std::weak_ptr<AdSdk> sdk, AdKind kind, std::string adUnitId, int serial);
    virtual ~AdHandle() = default;
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    AdKind kind() const { return m_kind; }
    const std::string& adUnitId() const { return m_adUnitId; }
    // 1, 2, 3 ... per kind in creation order, so logs can tell two interstitials apart.
    int serial() const { return m_serial; }

    // Listeners run in the order they were added, for every event of their kind.
    void On(AdEvent event, Listener listener) { m_listeners.push_back({event, std::move(listener)}); }

    bool IsLoaded() const { return m_loaded && !m_destroyed; }
    bool isDestroyed() const { return m_destroyed; }
    void Destroy();

    // For the SDK: state changes and delivery of one event.
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    void Raise(AdEvent event, const AdEventArgs& args);

protected:
    AdSdk* sdk() const;
    // The ad unit the next load asks for (the rewarded video names it per load).
    void SetAdUnitId(std::string id) { m_adUnitId = std::move(id); }

private:
    std::weak_ptr<AdSdk> m_sdk;
    AdKind m_kind;
    std::string m_adUnitId;
    int m_serial;
    bool m_loaded = false;
    bool m_destroyed = false;
    std::vector<std::pair<AdEvent, Listener>> m_listeners;
};
