/*
 * Passes banner calls to the SDK through sdk(); once that yields null, they do nothing and the
 * visibility flag stays unchanged.
 */
#include "platform/services/AdBannerView.h"

#include "platform/services/AdSdk.h"

void AdBannerView::LoadAd(const AdRequest& request) {
    if (AdSdk* s = sdk())
        s->LoadAd(*this, request);
}

void AdBannerView::Show() {
    if (AdSdk* s = sdk()) {
        m_visible = true;
        s->ShowAd(*this);
    }
}

void AdBannerView::Hide() {
    if (AdSdk* s = sdk()) {
        m_visible = false;
        s->HideAd(*this);
    }
}
