#pragma once
// Small value types of the advertising SDK: sizes, positions, requests and the events an ad
// raises. Sizes are in density-independent pixels, as the networks define them.

#include <string>
#include <vector>

struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize IABBanner() { return {468, 60}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top = 0, Bottom = 1 };

// One ad request. Built fresh for every load; the SDK keeps no request between loads.
struct AdRequest {
    std::vector<std::string> testDevices;
};

enum class AdEvent {
    Loaded,
    FailedToLoad,
    Opening,
    Started, // rewarded video only
    Closed,
    Rewarded, // rewarded video only
    LeavingApplication,
};

struct AdEventArgs {
    std::string message; // failure reason for FailedToLoad
    std::string rewardType;
    double rewardAmount = 0;
};

const char* AdEventName(AdEvent e);
