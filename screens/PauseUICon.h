#pragma once
// The pause screen: continue, retry, home, or the in-race car screen.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class CarUIIngameCon;
class Reflector;

class PauseUICon : public Component {
public:
    Ref<CarUIIngameCon> carUIIngame;

    void Start() override;
    void OnDestroy() override;
    void ShowUI(bool isShow);
    void OnClickContinueBtn();
    void OnClickReplayBtn();
    void OnClickBackMainBtn();
    void OnClickCarStoreBtn();

    static void Reflect(Reflector& r);

private:
    void OnHidePauseUI() { ShowUI(false); }
};
