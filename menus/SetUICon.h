#pragma once
// The settings screen: the music and post-processing switches (each a pair of buttons, one shown
// per state), the leaderboards, the store's rating page and the share sheet.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class GameObject;
class Reflector;

class SetUICon : public Component {
public:
    Ref<GameObject> musicOnObj;
    Ref<GameObject> musicOffObj;
    Ref<GameObject> antiOnObj;
    Ref<GameObject> antiOffObj;

    void Start() override;
    void ShowUI(bool isShow);
    void OnClickBack() { ShowUI(false); }
    void OnClickMusicOn();
    void OnClickMusicOff();
    void OnClickAntiOn() { ChangeAnti(false); }
    void OnClickAntiOff() { ChangeAnti(true); }
    void ChangeAnti(bool isEnable);
    void OnClickRank();
    void OnClickEvalution();
    void OnClickShare();

    static void Reflect(Reflector& r);

private:
    void ShowAnti();
};
