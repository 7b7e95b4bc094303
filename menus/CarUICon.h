#pragma once
// The car screen, the menu's home: the carousel, the selected car's parameter texts and the saved
// totals of stars and gold medals. Play selects the car and opens the level selection.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class CarContent;
class GameObject;
class Reflector;
class Text;

class CarUICon : public Component {
public:
    static inline Ref<CarUICon> instance;
    static CarUICon* Instance() { return instance.Get(); }

    Ref<CarContent> carContent;
    std::vector<Ref<Text>> carParaText;
    Ref<Text> starNumber;
    Ref<Text> medalNumber;
    int curCarID = 6;
    // The question asked before the game closes (QuitPrompt), shown by the Quit button and Escape.
    Ref<GameObject> quitPrompt;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowUI(bool isShow);
    void OnClickCloseUI() { ShowUI(false); }
    void OnClickPlay();
    void OnClickSet();
    void OnClickHelp();
    void OnClickQuit();
    void MoveBegin() {}
    void MoveEnd(int carID, const std::vector<std::string>& carPara);

    // Shows carPara[i] on label i and hides the labels past the texts (shared with the in-race
    // car screen).
    static void ShowParameters(const std::vector<Ref<Text>>& labels, const std::vector<std::string>& carPara);

    static void Reflect(Reflector& r);
};
