/*
 * Keeps the car chosen on the in-race screen in curCarID and applies it only when the player
 * confirms. Awake seeds it from the current battle car, MoveEnd replaces it whenever the carousel
 * settles, and ChangeCar writes it to GameData and restarts the level.
 */
#include "screens/CarUIIngameCon.h"

#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "menus/CarContent.h"
#include "menus/CarUICon.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/ui/Text.h"
#include "race/GameCon.h"

void CarUIIngameCon::Reflect(Reflector& r) {
    r.Field("carContent", &CarUIIngameCon::carContent);
    r.Field("carParaText", &CarUIIngameCon::carParaText);
    r.Field("curCarID", &CarUIIngameCon::curCarID);
    r.Field("postProcessLayer", &CarUIIngameCon::postProcessLayer);
    r.Method("OnClickPlay", &CarUIIngameCon::OnClickPlay);
    r.Method("OnClickBack", &CarUIIngameCon::OnClickBack);
    r.Method("OnClickCloseUI", &CarUIIngameCon::OnClickCloseUI);
    r.Method("OnClickHelp", &CarUIIngameCon::OnClickHelp);
    r.Method("OnClickSet", &CarUIIngameCon::OnClickSet);
}

void CarUIIngameCon::Awake() {
    // The car being driven until the carousel reports where it rests: Race! without turning the
    // carousel keeps that car, not whatever the field's default names.
    curCarID = GameData::Instance().battleCar;
}

void CarUIIngameCon::Start() {
    // The true argument includes inactive children, so a carousel that is still hidden is found as
    // well.
    carContent = Ref<CarContent>(gameObject()->GetComponentInChildren<CarContent>(true));
    if (carContent) {
        // Both callbacks capture this as a raw pointer, so the carousel must not call them once
        // this screen is gone.
        carContent->delegateMoveBegin = [this] { MoveBegin(); };
        carContent->delegateMoveEnd = [this](int carID, const std::vector<std::string>& para) {
            MoveEnd(carID, para);
        };
    }
    postProcessLayer = Ref<PostProcessLayer>(gameObject()->GetComponentInChildren<PostProcessLayer>(true));
    if (postProcessLayer)
        postProcessLayer->SetEnabled(GameData::Instance().isAnti);
}

void CarUIIngameCon::ShowUI(bool isShow) {
    gameObject()->SetActive(isShow);
}

void CarUIIngameCon::MoveEnd(int carID, const std::vector<std::string>& carPara) {
    curCarID = carID;
    CarUICon::ShowParameters(carParaText, carPara);
}

void CarUIIngameCon::ChangeCar() {
    // The choice is stored before the replay so that the restarted level can read it; without a
    // GameCon it is still stored.
    GameData::Instance().SetBattleCar(curCarID);
    if (GameCon* gc = GameCon::Instance())
        gc->ReplayGame();
}

// Unlike OnClickCloseUI, which only hides the screen, this also tells listeners that it closed.
void CarUIIngameCon::OnClickBack() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_HideGameCarUI);
    ShowUI(false);
}
