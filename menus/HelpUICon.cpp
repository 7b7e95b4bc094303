/*
 * Shows the help with the controls page for the input in use, records it as seen, and on closing
 * either hides it or carries on to the race.
 */
#include "menus/HelpUICon.h"

#include "foundation/OrnGlobal.h"
#include "foundation/PrefKeys.h"
#include "menus/LevelUICon.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"

void HelpUICon::Reflect(Reflector& r) {
    r.Field("isLv", &HelpUICon::isLv);
    r.Field("keyboardControls", &HelpUICon::keyboardControls);
    r.Field("touchControls", &HelpUICon::touchControls);
    r.Method("ShowUI", &HelpUICon::ShowUI);
    r.Method("OnClickClose", &HelpUICon::OnClickClose);
}

void HelpUICon::ShowUI(bool isLevel) {
    const OrnGlobal* global = OrnGlobal::Instance();
    const bool touch = (global && global->isMobile) || OrnGlobal::forceTouch;
    if (keyboardControls)
        keyboardControls->SetActive(!touch);
    if (touchControls)
        touchControls->SetActive(touch);
    gameObject()->SetActive(true);
    isLv = isLevel;
    // Seen from the moment it is shown.
    PlayerPrefs::SetInt(PrefKeys::ShowHelp, 1);
}

// With isLv set, ClickSmallLevel runs a second time for the same level. ShowUI has stored ShowHelp
// as 1 by then, so that call gets past its help check and loads the race.
void HelpUICon::OnClickClose() {
    if (isLv) {
        // The level was chosen already; the help stays up until the race scene replaces it.
        if (LevelUICon* level = LevelUICon::Instance())
            level->ClickSmallLevel();
        return;
    }
    gameObject()->SetActive(false);
}
