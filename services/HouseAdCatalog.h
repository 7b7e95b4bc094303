#pragma once
// The messages of the desktop's house ads, built from the list in "Ads/HouseAds" and the
// player's progress at the moment an ad loads: a locked chapter and what opens it, a locked car
// and the gold medals it needs, an open level without gold. A message whose subject does not
// exist (everything unlocked, every level gold) is left out. The tables are content: whatever
// their bytes, reading them gives a list (perhaps empty) and reports, with every text bounded.

#include "platform/services/HouseAdSdk.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HouseAdCatalog {
public:
    HouseAdCatalog() = delete;
    // At most this many ads are read; a headline or body pattern, or a name put into one, longer
    // than these bytes is reported and its ad left out.
    static constexpr std::size_t kMaxAds = 64;
    static constexpr std::size_t kMaxPatternBytes = 512;
    static constexpr std::size_t kMaxNameBytes = 128;

    // What a build reads: the three tables' text (none: the file is missing, already said) and
    // the player's progress.
    struct Sources {
        std::optional<std::string_view> ads, chapters, cars;
        int stars = 0, medals = 0;
        std::function<bool(int chapter, int level)> levelOpen; // level 1 is open without asking
        std::function<int(int chapter, int level)> medal;
        std::function<std::string(const std::string& key)> words; // the string table
    };

    // From the game's assets, the preference store and the string table.
    static std::vector<HouseAdSdk::Creative> Build();
    static std::vector<HouseAdSdk::Creative> BuildFrom(const Sources& sources);
};
