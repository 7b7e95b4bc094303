/*
 * Restarts the level through GameCon when touched, and on destruction requests an interstitial
 * with 0.8, provided OrnAdmob::Existing returns an object.
 */
#include "screens/FailureUICon.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "race/GameCon.h"
#include "services/OrnAdmob.h"

void FailureUICon::Reflect(Reflector& r) {
    r.Method("TouchToContinue", &FailureUICon::TouchToContinue);
}

void FailureUICon::ShowUI(bool isShow) {
    gameObject()->SetActive(isShow);
}

void FailureUICon::TouchToContinue() {
    if (GameCon* gc = GameCon::Instance())
        gc->ReplayGame();
}

void FailureUICon::OnDestroy() {
    if (OrnAdmob* ad = OrnAdmob::Existing())
        ad->ShowInterstitialRandom(0.8f);
}
