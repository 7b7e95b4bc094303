#pragma once
// The help screen: the controls of the input in use and the goals. Shown once by itself before
// the very first race (isLv: closing it then starts that race) and on demand from the menus.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class GameObject;
class Reflector;

class HelpUICon : public Component {
public:
    bool isLv = false;
    // The controls page of each kind of input; the one in use is shown (touch on a phone or with
    // --touch, the keyboard and gamepad page otherwise).
    Ref<GameObject> keyboardControls;
    Ref<GameObject> touchControls;

    void ShowUI(bool isLevel);
    void OnClickClose();

    static void Reflect(Reflector& r);
};
