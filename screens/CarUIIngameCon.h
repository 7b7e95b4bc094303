#pragma once
// The in-race car screen over the pause screen: the same carousel as the menu's car screen;
// choosing a car there selects it and restarts the level with it.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class CarContent;
class PostProcessLayer;
class Reflector;
class Text;

class CarUIIngameCon : public Component {
public:
    Ref<CarContent> carContent;
    std::vector<Ref<Text>> carParaText;
    int curCarID = 6;
    Ref<PostProcessLayer> postProcessLayer;

    void Awake() override;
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
