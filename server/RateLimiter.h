#pragma once
// Token buckets by key (an address, a player): each key may spend `burst` requests at once and
// gets `perMinute` back over each minute. Safe from any thread. Memory is bounded: past
// kMaxKeys keys, the ones that have refilled completely are dropped (they hold no debt).

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    static constexpr size_t kMaxKeys = 100000;

    // perMinute <= 0: no limit.
    RateLimiter(double perMinute, double burst) : m_perSecond(perMinute / 60.0), m_burst(burst) {}

    // True when the key may go ahead (and spends one); false and the seconds until it may.
    bool Allow(const std::string& key, double* retryAfterSeconds = nullptr);
    bool unlimited() const { return m_perSecond <= 0; }

private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point last;
    };
    void Sweep(std::chrono::steady_clock::time_point now);

    double m_perSecond;
    double m_burst;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};
