/*
 * Keeps, for each event name, a list of listeners that is replaced as a whole and never edited in
 * place. Subscribing, deleting and pruning build a new vector and swap it in, while a post holds
 * the old one through its shared pointer, so a callback may change subscriptions freely. Nothing
 * here takes a lock, so changes and posts must not run at the same time on different threads.
 */
#include "foundation/OrnEvents.h"

#include <algorithm>

void OrnEvents::PelEvent::Add(Listener l) {
    // Copy on write: a post that is running keeps the list it started with.
    auto next = std::make_shared<std::vector<Listener>>();
    if (m_listeners) {
        next->reserve(m_listeners->size() + 1);
        for (const Listener& x : *m_listeners)
            if (x.alive())
                next->push_back(x);
    }
    // Duplicates are not checked: the same pair added twice is called twice per post, and one
    // Remove drops both.
    next->push_back(std::move(l));
    m_listeners = std::move(next);
}

void OrnEvents::PelEvent::Remove(const ListenerKey& key) {
    if (!m_listeners)
        return;
    auto next = std::make_shared<std::vector<Listener>>();
    for (const Listener& x : *m_listeners)
        if (!(x.key == key) && x.alive())
            next->push_back(x);
    m_listeners = std::move(next);
}

// Reads m_listeners without a null test; PostEvent calls it only after finding the list equal to
// its own non-null snapshot.
void OrnEvents::PelEvent::PruneDead() {
    auto next = std::make_shared<std::vector<Listener>>();
    for (const Listener& x : *m_listeners)
        if (x.alive())
            next->push_back(x);
    m_listeners = std::move(next);
}

void OrnEvents::Add(std::string_view eventName, Listener l) {
    auto it = dic_events.find(eventName);
    if (it == dic_events.end())
        it = dic_events.emplace(std::string(eventName), PelEvent{}).first;
    it->second.Add(std::move(l));
}

void OrnEvents::Delete(std::string_view eventName, const ListenerKey& key) {
    if (auto it = dic_events.find(eventName); it != dic_events.end())
        it->second.Remove(key);
}

void OrnEvents::DeleteEvent(std::string_view eventName) {
    if (auto it = dic_events.find(eventName); it != dic_events.end()) {
        it->second.Clear();
        dic_events.erase(it);
    }
}

void OrnEvents::PostEvent(std::string_view eventName, const PelArg& data) {
    auto it = dic_events.find(eventName);
    if (it == dic_events.end())
        return;
    // Run on a snapshot: listeners may add, delete, or drop the whole event while we post.
    const std::shared_ptr<const std::vector<Listener>> list = it->second.m_listeners;
    if (!list)
        return;
    // From here on the iterator from the first lookup may be invalid, since a listener can erase
    // the event; the pruning step therefore looks the name up again.
    bool sawDead = false;
    for (const Listener& l : *list) {
        // Tested just before each call, so a target destroyed by an earlier listener of this post
        // is skipped, while one merely deleted from the event is still called.
        if (!l.alive()) {
            sawDead = true;
            continue;
        }
        l.call(data);
    }
    // Drop the dead, unless the list changed meanwhile (every change prunes anyway).
    if (sawDead)
        if (auto again = dic_events.find(eventName); again != dic_events.end() && again->second.m_listeners == list)
            again->second.PruneDead();
}

void OrnEvents::ClearAllEvent() {
    for (auto& [name, ev] : dic_events)
        ev.Clear();
    dic_events.clear();
}

size_t OrnEvents::ListenerCount(std::string_view eventName) const {
    auto it = dic_events.find(eventName);
    return it == dic_events.end() ? 0 : it->second.size();
}
