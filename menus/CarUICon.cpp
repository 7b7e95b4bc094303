/*
 * Connects the carousel to the car screen's texts and buttons. Start hooks the carousel's two
 * delegates; when the carousel reports the car it rests on, MoveEnd stores that ID and refills the
 * parameter labels, and OnClickPlay hands the stored ID to GameData before the level selection
 * opens. The other buttons go to MainCon, the quit prompt or this object's active state.
 */
#include "menus/CarUICon.h"

#include "foundation/GameData.h"
#include "foundation/PrefKeys.h"
#include "menus/CarContent.h"
#include "menus/MainCon.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/ui/Text.h"

void CarUICon::Reflect(Reflector& r) {
    r.Field("carContent", &CarUICon::carContent);
    r.Field("carParaText", &CarUICon::carParaText);
    r.Field("starNumber", &CarUICon::starNumber);
    r.Field("medalNumber", &CarUICon::medalNumber);
    r.Field("curCarID", &CarUICon::curCarID);
    r.Field("quitPrompt", &CarUICon::quitPrompt);
    r.Method("OnClickCloseUI", &CarUICon::OnClickCloseUI);
    r.Method("OnClickPlay", &CarUICon::OnClickPlay);
    r.Method("OnClickSet", &CarUICon::OnClickSet);
    r.Method("OnClickHelp", &CarUICon::OnClickHelp);
    r.Method("OnClickQuit", &CarUICon::OnClickQuit);
}

void CarUICon::Awake() {
    instance = this;
}

void CarUICon::OnDestroy() {
    // Another screen may have registered itself in Awake since, so only the current holder clears
    // the reference.
    if (instance == this)
        instance.Reset();
}

void CarUICon::Start() {
    carContent = Ref<CarContent>(gameObject()->GetComponentInChildren<CarContent>(true));
    if (carContent) {
        // Both lambdas hold a bare this, so the carousel must not report once this screen is gone.
        carContent->delegateMoveBegin = [this] { MoveBegin(); };
        carContent->delegateMoveEnd = [this](int carID, const std::vector<std::string>& para) {
            MoveEnd(carID, para);
        };
    }
    // Read once: the menu scene is loaded anew after every race.
    if (starNumber)
        starNumber->SetText(std::to_string(PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0)));
    if (medalNumber)
        medalNumber->SetText(std::to_string(PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0)));
}

void CarUICon::ShowUI(bool isShow) {
    gameObject()->SetActive(isShow);
}

void CarUICon::OnClickPlay() {
    // Stored before the level selection opens. Until the carousel reports a car, this is the
    // field's own value, 6 by default.
    GameData::Instance().SetBattleCar(curCarID);
    if (MainCon* main = MainCon::Instance())
        main->ShowLevelUI();
}

void CarUICon::OnClickSet() {
    if (MainCon* main = MainCon::Instance())
        main->ShowSetUI();
}

void CarUICon::OnClickHelp() {
    if (MainCon* main = MainCon::Instance())
        main->ShowHelpUI(false);
}

void CarUICon::OnClickQuit() {
    if (GameObject* prompt = quitPrompt.Get())
        prompt->SetActive(true);
}

void CarUICon::MoveEnd(int carID, const std::vector<std::string>& carPara) {
    curCarID = carID;
    ShowParameters(carParaText, carPara);
}

// With four labels and three texts, labels 0 to 2 are filled and label 3 is hidden; texts past the
// last label are dropped. A null label still uses up its index, so later texts do not shift.
void CarUICon::ShowParameters(const std::vector<Ref<Text>>& labels, const std::vector<std::string>& carPara) {
    for (size_t i = 0; i < labels.size(); ++i) {
        Text* t = labels[i].Get();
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
