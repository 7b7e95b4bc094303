/*
 * Ties an ad handle to its SDK and delivers events to listeners, stopping as soon as one of them
 * destroys the handle.
 */
#include "platform/services/AdHandle.h"

#include "platform/services/AdSdk.h"

AdHandle::AdHandle(std::weak_ptr<AdSdk> sdk, AdKind kind, std::string adUnitId, int serial)
    : m_sdk(std::move(sdk)), m_kind(kind), m_adUnitId(std::move(adUnitId)), m_serial(serial) {}

AdSdk* AdHandle::sdk() const {
    return m_destroyed ? nullptr : m_sdk.lock().get();
}

void AdHandle::Destroy() {
    if (m_destroyed)
        return;
    if (auto s = m_sdk.lock())
        s->DestroyAd(*this);
    // Set after DestroyAd, so the backend still sees a live handle during that call.
    m_destroyed = true;
    m_loaded = false;
}

void AdHandle::Raise(AdEvent event, const AdEventArgs& args) {
    // A listener may add listeners; those hear the next event, not this one.
    const size_t n = m_listeners.size();
    for (size_t i = 0; i < n && !m_destroyed; ++i)
        if (m_listeners[i].first == event) {
            // Copied because a listener that calls On may reallocate m_listeners while it is still
            // running.
            Listener l = m_listeners[i].second;
            l(*this, args);
        }
}
