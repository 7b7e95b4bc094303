#pragma once
// How often the desktop's house interstitial may come: the frequency cap the house network keeps
// (HouseAdSdk::InterstitialCap). The first two races of a session are free of cards: the first
// fill comes once two races have started, so the first card shows when the third race is left at
// the earliest. After a card, none fills until four minutes of the session have passed, and the
// one that fills then shows at the next race exit. The advertising wrapper's calls and its 0.8
// draw are untouched: this is the network's side. Races are counted by N_StartGame (a retry that
// starts counts; a race left before it starts does not).

#include "platform/services/HouseAdSdk.h"

class HouseAdPacing {
public:
    HouseAdPacing() = delete;
    static constexpr int kRacesBeforeFirstFill = 2;
    static constexpr double kSecondsBetweenCards = 240.0;

    // Starts counting this session's races (idempotent) and returns the cap for the house SDK.
    static HouseAdSdk::InterstitialCap Cap();
    static int racesStarted();
};
