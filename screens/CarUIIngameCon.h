#pragma once
// The in-race car screen over the pause screen: choosing a car there restarts the level with it.
// The carousel itself comes with the menus; until then the screen offers the car it is given.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class Reflector;
class Text;

class CarUIIngameCon : public Component {
public:
    Ref<Component> carContent;
    std::vector<Ref<Text>> carParaText;
    int curCarID = 6;
    Ref<Component> postProcessLayer;

    void Start() override;
    void ShowUI(bool isShow);
    void MoveBegin() {}
    void MoveEnd(int carID, const std::vector<std::string>& carPara);
    void OnClickPlay() { ChangeCar(); }
    void ChangeCar();
    void OnClickBack();
    void OnClickCloseUI() { ShowUI(false); }
    void OnClickHelp() {}
    void OnClickSet() {}

    static void Reflect(Reflector& r);
};
