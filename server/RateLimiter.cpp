/*
 * Refills buckets without a timer: Allow credits a key for the time since its last call, under one
 * mutex that guards the whole map and that Sweep relies on its caller to hold.
 */
#include "server/RateLimiter.h"

#include <algorithm>

bool RateLimiter::Allow(const std::string& key, double* retryAfterSeconds) {
    if (unlimited())
        return true;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(m_mutex);
    auto it = m_buckets.find(key);
    if (it == m_buckets.end()) {
        if (m_buckets.size() >= kMaxKeys)
            Sweep(now);
        it = m_buckets.emplace(key, Bucket{m_burst, now}).first;
    }
    Bucket& b = it->second;
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    // At 60 a minute a key gains one token a second, up to m_burst.
    b.tokens = std::min(m_burst, b.tokens + elapsed * m_perSecond);
    b.last = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    // With 0.25 tokens at 0.5 a second, the wait is 0.75 / 0.5 = 1.5 seconds.
    if (retryAfterSeconds)
        *retryAfterSeconds = (1.0 - b.tokens) / m_perSecond;
    return false;
}

void RateLimiter::Sweep(std::chrono::steady_clock::time_point now) {
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        const double elapsed = std::chrono::duration<double>(now - it->second.last).count();
        // A refilled bucket equals a new one, so dropping it changes no answer.
        if (it->second.tokens + elapsed * m_perSecond >= m_burst)
            it = m_buckets.erase(it);
        else
            ++it;
    }
    // Still full (a flood of new keys, each in debt): start over rather than grow without end.
    if (m_buckets.size() >= kMaxKeys)
        m_buckets.clear();
}
