/*
 * Mirrors the SDK's visible banner into UI objects by polling it every Update(). Nothing is stored
 * between frames, so a banner that is hidden or replaced shows up at the next Update().
 */
#include "services/HouseBannerUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/services/HouseAdSdk.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void HouseBannerUI::Reflect(Reflector& r) {
    r.Field("banner", &HouseBannerUI::banner);
    r.Field("headline", &HouseBannerUI::headline);
    r.Field("body", &HouseBannerUI::body);
}

void HouseBannerUI::Update() {
    GameObject* b = banner.Get();
    if (!b)
        return;
    HouseAdSdk* sdk = HouseAdSdk::Installed();
    const AdBannerView* view = sdk ? sdk->VisibleBanner() : nullptr;
    // A visible banner without a creative is treated like no banner, so an empty frame never
    // appears.
    const HouseAdSdk::Creative* creative = view ? sdk->CreativeOf(*view) : nullptr;
    if (b->activeSelf() != (creative != nullptr))
        b->SetActive(creative != nullptr);
    if (!creative)
        return;
    if (auto* rect = b->GetComponent<RectTransform>())
        rect->sizeDelta =
            Vector2(static_cast<float>(view->size().width), static_cast<float>(view->size().height));
    // Comparing first avoids setting the same text again each frame.
    if (headline && headline->text != creative->headline)
        headline->SetText(creative->headline);
    if (body && body->text != creative->body)
        body->SetText(creative->body);
}
