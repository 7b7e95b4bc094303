#pragma once
// The main menu scene's controller. Creating it boots the game state (and with it the service
// layer); before its first frame it reopens the list the player came back to, applies the
// post-processing switch to the menu camera and starts the menu music, which it stops again when
// the scene goes, so the clearing scene is silent.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class CarUICon;
class HelpUICon;
class LevelUICon;
class PostProcessLayer;
class Reflector;
class SetUICon;

class MainCon : public Component {
public:
    static inline Ref<MainCon> instance;
    static MainCon* Instance() { return instance.Get(); }

    Ref<LevelUICon> levelUICon;
    Ref<CarUICon> carUICon;
    Ref<SetUICon> setUICon;
    Ref<HelpUICon> helpUICon;
    Ref<PostProcessLayer> postProcessLayer;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowLevelUI();
    void ShowSetUI();
    void ShowHelpUI(bool isLv);

    static void Reflect(Reflector& r);

private:
    void ApplyAnti();
};
