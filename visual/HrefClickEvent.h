#pragma once
// Raised with a link's target when the link is clicked.

#include <functional>
#include <string>
#include <vector>

class HrefClickEvent {
public:
    using Listener = std::function<void(const std::string&)>;
    void AddListener(Listener listener) { m_listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    void Invoke(const std::string& target) const {
        for (const Listener& l : m_listeners)
            l(target);
    }

private:
    std::vector<Listener> m_listeners;
};
