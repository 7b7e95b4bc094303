#pragma once
// The game's constants: scene indices, tags, event names, sound names, and the identifiers of
// outside services. The service identifiers are configuration, read from assets/GameConfig.json,
// so a build for another store or account changes a file, not the code.

#include <string>
#include <string_view>

class OrnGameConfig {
public:
    OrnGameConfig() = delete;

    // Scenes, in build order.
    static constexpr int S_Main = 0;
    static constexpr int S_Clear = 1;
    static constexpr int S_Game1 = 2;
    static constexpr int S_Game2 = 3;
    static constexpr int S_Game3 = 4;
    static constexpr int S_Game4 = 5;
    // The race scene of a chapter: chapters 1, 5, 9 ... race in S_Game1, 2, 6, 10 ... in S_Game2.
    static int RaceSceneOfChapter(int chapter);

    // Tags.
    static constexpr std::string_view T_Role = "Role";
    static constexpr std::string_view T_RoleDie = "RoleDie";
    static constexpr std::string_view T_LevelStar = "LevelStar";
    static constexpr std::string_view T_LevelFinish = "LevelFinish";
    // Physics layers.
    static constexpr std::string_view L_Ground = "Ground";
    static constexpr std::string_view L_CarBoom = "CarBoom";
    static constexpr std::string_view L_ShadowCaster = "ShadowCaster";

    // Events; each value equals its name.
    static constexpr std::string_view N_StartGame = "N_StartGame";
    static constexpr std::string_view N_GameFailure = "N_GameFailure";
    static constexpr std::string_view N_GameComplete = "N_GameComplete";
    static constexpr std::string_view N_GamePause = "N_GamePause";
    static constexpr std::string_view N_GameResume = "N_GameResume";
    static constexpr std::string_view N_ShowGameCarUI = "N_ShowGameCarUI";
    static constexpr std::string_view N_HideGameCarUI = "N_HideGameCarUI";
    static constexpr std::string_view N_EatStar = "N_EatStar";
    static constexpr std::string_view N_CarCollisionGround = "N_CarCollisionGround";
    static constexpr std::string_view N_EnlargeMap = "N_EnlargeMap";
    static constexpr std::string_view N_NarrowMap = "N_NarrowMap";
    static constexpr std::string_view N_CarOil = "N_CarOil";
    static constexpr std::string_view N_CarRotationForce = "N_CarRotationForce";
    static constexpr std::string_view N_CarBrake = "N_CarBrake";
    static constexpr std::string_view N_ShadowObject = "N_ShadowObject";
    static constexpr std::string_view N_ChangeAnti = "N_ChangeAnti";
    static constexpr std::string_view N_ChangeCar_InGame = "N_ChangeCar_InGame";
    static constexpr std::string_view N_Hide_PauseUI = "N_Hide_PauseUI";
    static constexpr std::string_view N_ClickBigLevel = "N_ClickBigLevel";
    static constexpr std::string_view N_ClickSmallLevel = "N_ClickSmallLevel";

    // Sounds: music clips (E_BGM_*) and effect clips.
    static constexpr std::string_view E_BGM_MAIN = "MainBg";
    static constexpr std::string_view E_BGM_GAME = "GameBG";
    static constexpr std::string_view E_Button = "E_Button";
    static constexpr std::string_view E_CarUIMoveEnd = "E_CarUIMoveEnd";
    static constexpr std::string_view E_CarBroken = "E_CarBroken";
    static constexpr std::string_view E_GameOverStar = "E_GameOverStar";
    static constexpr std::string_view E_Star = "E_Star";
    static constexpr std::string_view E_LevelComplete = "E_LevelComplete";
    static constexpr std::string_view E_CarLuoDi = "E_CarLuoDi";

    // Outside services, from assets/GameConfig.json ("" when the file does not say).
    static const std::string& iOS_AppID();
    static const std::string& android_AppID();
    static const std::string& ShareText();
    static const std::string& ShareText_android();
    static const std::string& StoreWebAddress(); // web home of the app store, for details pages
    static const std::string& R_Level();
    static const std::string& R_Star();
    static const std::string& R_Medal();
    static const std::string& AdmobAppID();
    static const std::string& AdmobBanner();
    static const std::string& AdmobInterstitial();
    static const std::string& AdmobReward();
    static const std::string& AdmobTestDevice1(); // added to every ad request, in this order
    static const std::string& AdmobTestDevice2();
};
