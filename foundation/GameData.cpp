/*
 * Holds the player's current choices for the whole process and starts the service layer when it is
 * constructed. The car and the isAnti switch come from PlayerPrefs and go back there through their
 * setters, so a direct write to either member would be lost at the next start. Chapter and level
 * are not stored here and begin at 1.
 */
#include "foundation/GameData.h"

#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGlobal.h"
#include "foundation/PrefKeys.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Screen.h"
#include "services/OrnAdmob.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/OrnRecords.h"

GameData::GameData() {
    curBigLevelName = "";
    battleBigLv = 1;
    battleSmallLv = 1;
    battleCar = PlayerPrefs::GetInt(PrefKeys::BattleCarID, PrefKeys::DefaultBattleCar);
    isAnti = PlayerPrefs::GetInt(PrefKeys::EnableAnti, 1) == 1;

    Application::SetTargetFrameRate(60);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);

    // The service layer, in this order; a singleton already gone at shut-down answers null.
    if (OrnGlobal* g = OrnGlobal::Instance())
        g->Initial();
    if (OrnAudioManager* a = OrnAudioManager::Instance())
        a->Initial();
    if (OrnAdmob* ad = OrnAdmob::Instance())
        ad->Initial();
    if (OrnGameCenter* gc = OrnGameCenter::Instance())
        gc->Initial();
    if (OrnAnalysis* an = OrnAnalysis::Instance())
        an->Initial();
    // Online records last: off by default, and with them off nothing is started.
    if (OrnRecords* r = OrnRecords::Instance())
        r->Initial();

    Debug::LogDeveloper("游戏gamedata初始化~~~~~~~~~~~~~~~~~~");
}

// One of the player's own levels gets its keys from ownLevel, and battleBigLv and battleSmallLv
// are then ignored.
PrefKeys::LevelKeys GameData::RaceKeys() const {
    return IsOwnLevel() ? PrefKeys::ForOwnLevel(ownLevel) : PrefKeys::ForLevel(battleBigLv, battleSmallLv);
}

void GameData::SetBattleCar(int v) {
    battleCar = v;
    PlayerPrefs::SetInt(PrefKeys::BattleCarID, v);
}

// Stored as 1 or 0; the constructor reads 1 as on, and also takes a missing key as on.
void GameData::SetIsAnti(bool v) {
    isAnti = v;
    PlayerPrefs::SetInt(PrefKeys::EnableAnti, v ? 1 : 0);
}
