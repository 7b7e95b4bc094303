/*
 * Loads and shows the rewarded video; the loaded flag is cleared before ShowAd, so each show needs
 * a new Loaded event.
 */
#include "platform/services/AdRewardedVideo.h"

#include "platform/services/AdSdk.h"

void AdRewardedVideo::LoadAd(const AdRequest& request, const std::string& adUnitId) {
    if (AdSdk* s = sdk()) {
        SetAdUnitId(adUnitId);
        s->LoadAd(*this, request);
    }
}

void AdRewardedVideo::Show() {
    AdSdk* s = sdk();
    if (!s || !IsLoaded())
        return;
    SetLoaded(false);
    s->ShowAd(*this);
}
