/*
 * Counts race starts from the event bus and lets the cap's callback compare that count with the
 * threshold.
 */
#include "services/HouseAdPacing.h"

#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/StaticReset.h"

namespace {
int& Races() {
    static int races = 0;
    static const bool registered = [] {
        // Registered once, on the first call, so a static reset also clears the count.
        StaticReset::Register([] { Races() = 0; });
        return true;
    }();
    (void)registered;
    return races;
}

void OnRaceStarted(const PelArg&) {
    ++Races();
}
} // namespace

HouseAdSdk::InterstitialCap HouseAdPacing::Cap() {
    OrnEvents& bus = OrnEvents::Instance();
    // Removing the handler first keeps a repeated call from counting each race twice.
    bus.DeleteAction(OrnGameConfig::N_StartGame, &OnRaceStarted);
    bus.AddAction(OrnGameConfig::N_StartGame, &OnRaceStarted);
    HouseAdSdk::InterstitialCap cap;
    cap.mayFill = [] { return Races() >= kRacesBeforeFirstFill; };
    cap.secondsBetween = kSecondsBetweenCards;
    return cap;
}

int HouseAdPacing::racesStarted() {
    return Races();
}
