/*
 * Polls the installed ad SDK each frame and mirrors its visible banner into the scene: the object
 * on or off, then its size, then the two texts. The progress totals are compared first, because a
 * refresh has to be asked for before the visible banner is read. Without an SDK or a creative the
 * object is switched off and the rest is skipped.
 */
#include "services/HouseBannerUI.h"

#include "foundation/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/services/HouseAdSdk.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <array>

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
    // The totals the messages speak of; any change of them changes a message.
    const std::array<int, 3> progress{PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0),
                                      PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0),
                                      PlayerPrefs::GetInt(PrefKeys::TotalCompleteLvNum, 0)};
    // The first pass only records the totals: a start with 12 stars saved asks for no refresh, a
    // later step from 12 to 13 does.
    if (sdk && (!m_progressKnown || progress != m_progress)) {
        if (m_progressKnown)
            sdk->RefreshBanner();
        m_progress = progress;
        m_progressKnown = true;
    }
    const AdBannerView* view = sdk ? sdk->VisibleBanner() : nullptr;
    const HouseAdSdk::Creative* creative = view ? sdk->CreativeOf(*view) : nullptr;
    if (b->activeSelf() != (creative != nullptr))
        b->SetActive(creative != nullptr);
    if (!creative)
        return;
    // A creative is looked up only through a view, so view is not null from here on.
    if (auto* rect = b->GetComponent<RectTransform>())
        rect->sizeDelta =
            Vector2(static_cast<float>(view->size().width), static_cast<float>(view->size().height));
    if (headline && headline->text != creative->headline)
        headline->SetText(creative->headline);
    if (body && body->text != creative->body)
        body->SetText(creative->body);
}
