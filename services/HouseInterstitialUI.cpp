/*
 * Follows the SDK's on-screen ad by polling. Update compares the handle with the last one it saw
 * and does the one-time work (stopping time, filling the texts, restoring time) only when it
 * differs; the key hold, the card and the close button are brought into line every frame.
 * OnClickClose only tells the SDK, and an Update that then finds no ad undoes the rest.
 */
#include "services/HouseInterstitialUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/HouseAdSdk.h"
#include "platform/ui/Text.h"

void HouseInterstitialUI::Reflect(Reflector& r) {
    r.Field("card", &HouseInterstitialUI::card);
    r.Field("closeButton", &HouseInterstitialUI::closeButton);
    r.Field("headline", &HouseInterstitialUI::headline);
    r.Field("body", &HouseInterstitialUI::body);
    r.Field("closeDelay", &HouseInterstitialUI::closeDelay);
    r.Method("OnClickClose", &HouseInterstitialUI::OnClickClose);
}

void HouseInterstitialUI::Update() {
    HouseAdSdk* sdk = HouseAdSdk::Installed();
    const AdHandle* ad = sdk ? sdk->OnScreen() : nullptr;
    const HouseAdSdk::Creative* creative = ad ? sdk->CreativeOf(*ad) : nullptr;
    if (ad != m_current) {
        m_current = ad;
        m_shownFor = 0;
        // When one ad directly replaces another, time is already held, so the saved scale stays
        // the game's own and is not overwritten with the 0 set here.
        if (ad && !m_holdsTime) {
            m_savedTimeScale = Time::timeScale();
            Time::SetTimeScale(0);
            m_holdsTime = true;
        } else if (!ad && m_holdsTime) {
            // Unless something else changed it meanwhile, the game runs on as it did.
            if (Time::timeScale() == 0)
                Time::SetTimeScale(m_savedTimeScale);
            m_holdsTime = false;
        }
        if (creative) {
            if (headline)
                headline->SetText(creative->headline);
            if (body)
                body->SetText(creative->body);
        }
    } else if (ad) {
        m_shownFor += Time::unscaledDeltaTime(); // a paused race does not hold the card up
    }
    m_keys.Set(this, ad != nullptr);
    m_keys.Tick(this);
    if (GameObject* c = card.Get(); c && c->activeSelf() != (ad != nullptr))
        c->SetActive(ad != nullptr);
    const bool closable = ad && m_shownFor >= closeDelay;
    if (GameObject* b = closeButton.Get(); b && b->activeSelf() != closable)
        b->SetActive(closable);
    // The pad's A and B close it too (Start already arrives as Escape).
    if (closable &&
        (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Return) ||
         Input::GetKeyDown(KeyCode::JoystickButton0) || Input::GetKeyDown(KeyCode::JoystickButton1)))
        OnClickClose();
}

// Gives time and keys back at once instead of waiting for an Update. Forgetting the ad makes the
// next Update treat one still on screen as new: time stops again and the close delay counts from
// 0.
void HouseInterstitialUI::OnDisable() {
    m_keys.Release(this);
    if (m_holdsTime && Time::timeScale() == 0)
        Time::SetTimeScale(m_savedTimeScale);
    m_holdsTime = false;
    m_current = nullptr;
}

void HouseInterstitialUI::OnClickClose() {
    HouseAdSdk* sdk = HouseAdSdk::Installed();
    // The delay is tested here too, because the button calls this without passing through Update's
    // check.
    if (!sdk || !sdk->OnScreen() || m_shownFor < closeDelay)
        return;
    sdk->CloseOnScreen();
}
