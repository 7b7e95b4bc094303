/*
 * Answers each load with a FailedToLoad event and fills nothing.
 */
#include "platform/services/NullAdSdk.h"

void NullAdSdk::LoadAd(AdHandle& ad, const AdRequest&) {
    Post(ad, AdEvent::FailedToLoad, {"no ad network in this build", "", 0});
}
