#include "platform/services/AdInterstitial.h"

#include "platform/services/AdSdk.h"

void AdInterstitial::LoadAd(const AdRequest& request) {
    if (AdSdk* s = sdk())
        s->LoadAd(*this, request);
}

void AdInterstitial::Show() {
    AdSdk* s = sdk();
    if (!s || !IsLoaded())
        return;       // an ad that is not there shows nothing
    SetLoaded(false); // one show per load
    s->ShowAd(*this);
}
