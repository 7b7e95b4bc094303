#pragma once
// The game state that crosses scenes: which chapter, level and car are played, the menu's
// return flags, the post-processing switch and the crash counter. Building it is the boot step.

#include "foundation/OrnSingleton.h"
#include "foundation/PrefKeys.h"

#include <string>

class GameData : public OrnSingleton<GameData> {
public:
    static constexpr const char* DK_BattleCar = "BattleCarID";

    GameData();

    std::string curBigLevelName;
    int battleBigLv = 1;
    int battleSmallLv = 1;
    int battleCar = 6;
    bool isShowBigLevelUI = false;
    bool isShowSmallLevelUI = false;
    int failureForCollision = 0;
    bool isAnti = true;
    bool IsRecommendCar = false;
    int RecommendCarID = 0;
    // The level of the player's own being raced or last chosen: its name in the data folder's
    // Levels/, "" for the shipped chapters. While set, the race reads that map, keeps its records
    // under its own keys and its ghost apart, and leaving it reopens the "My levels" grid.
    std::string ownLevel;

    bool IsOwnLevel() const { return !ownLevel.empty(); }
    // The record keys of the level being raced.
    PrefKeys::LevelKeys RaceKeys() const;

    int BattleBigLv() const { return battleBigLv; }
    void SetBattleBigLv(int v) { battleBigLv = v; }
    int BattleSmallLv() const { return battleSmallLv; }
    void SetBattleSmallLv(int v) { battleSmallLv = v; }
    int BattleCar() const { return battleCar; }
    void SetBattleCar(int v); // also stored under "BattleCarID"
    bool IsAnti() const { return isAnti; }
    void SetIsAnti(bool v); // also stored under "EnableAnti" as 1 or 0
};
