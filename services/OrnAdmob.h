#pragma once
// Advertising: banner, interstitials and rewarded video. The desktop build shows no ads: the
// requests are counted (tests read them) and nothing else happens.

#include "foundation/OrnSingletonMono.h"

class OrnAdmob : public OrnSingletonMono<OrnAdmob> {
public:
    bool isInit = false;
    int interstitialRequests = 0; // interstitials asked for, after the random draw
    void Initial() override { isInit = true; }
    // An interstitial with the given probability.
    void ShowInterstitialRandom(float probability);
    void ShowInterstitial() { ++interstitialRequests; }
    static void Reflect(Reflector& /*r*/) {}
};
