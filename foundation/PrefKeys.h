#pragma once
// Every key the game keeps in the preference store, with its default on read. Chapter c counts
// from 1, level l runs 1 to 8, both in plain decimal.

#include <string>

namespace PrefKeys {
inline constexpr const char* BattleCarID = "BattleCarID";             // int, default 6
inline constexpr const char* EnableAnti = "EnableAnti";               // int 1/0, default 1 (only 1 means on)
inline constexpr const char* IsMusicOn = "IsMusicOn";                 // int 1/0, default 1 (above 0 means on)
inline constexpr const char* IsSoundOn = "IsSoundOn";                 // int 1/0, default 1 (above 0 means on)
inline constexpr const char* ShowHelp = "showHelp";                   // int, default 0
inline constexpr const char* UserEvalution = "UserEvalution";         // int, default 0
inline constexpr const char* TotalStarNum = "totalStarNum";           // int, default 0
inline constexpr const char* TotalGlodMedalNum = "totalGlodMedalNum"; // int, default 0
inline constexpr const char* TotalCompleteLvNum = "totalCompleteLvNum"; // int, default 0

inline constexpr int DefaultBattleCar = 6;
inline constexpr float DefaultBestTime = 1000.0f;

std::string Star(int chapter, int level);        // "star{c}_{l}", int 0..3
std::string Medal(int chapter, int level);       // "medal{c}_{l}", int grade
std::string UnlockLevel(int chapter, int level); // "unlockLevel{c}_{l}", int 1 when unlocked
std::string LvComplete(int chapter, int level);  // "lvComplete{c}_{l}", int 1 once completed
std::string LevelLabel(int chapter, int level);  // "{c}-{l}", as shown to players
std::string BestTime(int chapter, int level);    // "{c}-{l}bestTime", float seconds, default 1000

// The record keys of one level, as the results screen and the level grid read and write them.
// A level of the player's own (a map in the data folder's Levels/, by name) keeps them under
// "my/NAME/star", "my/NAME/medal", "my/NAME/lvComplete" and "my/NAME/bestTime": no shipped key
// holds a '/', and no level name can, so they never meet. Own levels unlock nothing and add to
// no total.
struct LevelKeys {
    std::string label; // shown to players: "1-3", or the level's name
    std::string star;
    std::string medal;
    std::string complete;
    std::string bestTime;
    bool own = false;
};
LevelKeys ForLevel(int chapter, int level);
LevelKeys ForOwnLevel(const std::string& name);
} // namespace PrefKeys
