/*
 * Shifts the button by movePosition on a press, plays the click sound and puts the button back on
 * release.
 */
#include "screens/ButtonAction.h"

#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/Reflector.h"
#include "platform/ui/RectTransform.h"

void ButtonAction::Reflect(Reflector& r) {
    r.Field("movePosition", &ButtonAction::movePosition);
    r.Method("OnClickDown", &ButtonAction::OnClickDown);
    r.Method("OnClickUp", &ButtonAction::OnClickUp);
}

void ButtonAction::Start() {
    rectTran = Ref<RectTransform>(GetComponent<RectTransform>());
}

// Looks the rect up itself if Start has not cached it yet. The rest position is recorded anew on
// each press, so presses and releases must alternate: OnClickUp restores whatever was stored here.
void ButtonAction::OnClickDown() {
    if (!rectTran)
        rectTran = Ref<RectTransform>(GetComponent<RectTransform>());
    if (rectTran) {
        originPos = rectTran->anchoredPosition;
        rectTran->anchoredPosition = originPos + movePosition;
    }
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayEffect(OrnGameConfig::E_Button, 1.0f);
}

void ButtonAction::OnClickUp() {
    if (rectTran)
        rectTran->anchoredPosition = originPos;
}
