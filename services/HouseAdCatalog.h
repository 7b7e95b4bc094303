#pragma once
// The messages of the desktop's house ads, built from the list in "Ads/HouseAds" and the
// player's progress at the moment an ad loads: a locked chapter and what opens it, a locked car
// and the gold medals it needs, an open level without gold. A message whose subject does not
// exist (everything unlocked, every level gold) is left out.

#include "platform/services/HouseAdSdk.h"

#include <string>
#include <vector>

class HouseAdCatalog {
public:
    HouseAdCatalog() = delete;
    static std::vector<HouseAdSdk::Creative> Build();
};
