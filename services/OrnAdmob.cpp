#include "services/OrnAdmob.h"

#include "platform/math/Random.h"

void OrnAdmob::ShowInterstitialRandom(float probability) {
    if (Random::value() < probability)
        ShowInterstitial();
}
