#include "screens/CarUIIngameCon.h"

#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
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

void CarUIIngameCon::Start() {
    if (postProcessLayer)
        postProcessLayer->SetEnabled(GameData::Instance().isAnti);
}

void CarUIIngameCon::ShowUI(bool isShow) {
    gameObject()->SetActive(isShow);
}

void CarUIIngameCon::MoveEnd(int carID, const std::vector<std::string>& carPara) {
    curCarID = carID;
    for (size_t i = 0; i < carParaText.size(); ++i) {
        Text* t = carParaText[i].Get();
        if (!t)
            continue;
        if (i < carPara.size()) {
            t->SetText(carPara[i]);
            t->gameObject()->SetActive(true);
        } else {
            t->gameObject()->SetActive(false);
        }
    }
}

void CarUIIngameCon::ChangeCar() {
    GameData::Instance().SetBattleCar(curCarID);
    if (GameCon* gc = GameCon::Instance())
        gc->ReplayGame();
}

void CarUIIngameCon::OnClickBack() {
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_HideGameCarUI);
    ShowUI(false);
}
