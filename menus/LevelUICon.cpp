/*
 * Moves the level selection between the chapter list and the level grid, and turns the choice held
 * in GameData into a race scene. The grid draws on GameData's chapter and title, so both have to
 * be set before it is filled. A level button writes its choice there too and then calls
 * ClickSmallLevel, which either opens the help or loads the scene.
 */
#include "menus/LevelUICon.h"

#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/LocalizedText.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OwnLevels.h"
#include "foundation/PrefKeys.h"
#include "menus/BigLevelCon.h"
#include "menus/BigLevelItem.h"
#include "menus/MainCon.h"
#include "menus/SmallLevelCon.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/ui/Text.h"

#include <algorithm>

void LevelUICon::Reflect(Reflector& r) {
    r.Field("bigLevelCon", &LevelUICon::bigLevelCon);
    r.Field("smallLevelCon", &LevelUICon::smallLevelCon);
    r.Method("ShowUI", &LevelUICon::ShowUI);
    r.Method("ShowSmallUI", &LevelUICon::ShowSmallUI);
    r.Method("ClickBigLevel", &LevelUICon::ClickBigLevel);
    r.Method("ClickOwnLevels", &LevelUICon::ClickOwnLevels);
    r.Method("CloseSmallLevel", &LevelUICon::CloseSmallLevel);
    r.Method("ClickSmallLevel", &LevelUICon::ClickSmallLevel);
    r.Method("OnClickClose", &LevelUICon::OnClickClose);
    r.Method("OnClickSet", &LevelUICon::OnClickSet);
    r.Method("OnClickHelp", &LevelUICon::OnClickHelp);
}

// Builds the grid's buttons here because the later show calls only refill existing ones; without
// this step the grid would have none.
void LevelUICon::Awake() {
    instance = this;
    if (smallLevelCon)
        smallLevelCon->InitData();
}

void LevelUICon::OnDestroy() {
    // A newer selection screen may already have registered itself, so only the current holder
    // clears the reference.
    if (instance == this)
        instance.Reset();
}

void LevelUICon::ShowUI(bool isShow) {
    gameObject()->SetActive(isShow);
}

void LevelUICon::ShowSmallUI() {
    ShowUI(true);
    GameData& data = GameData::Instance();
    // Back from a level of one's own: its grid again.
    if (data.IsOwnLevel()) {
        ClickOwnLevels();
        return;
    }
    // A race started from the command line never went through the chapter list: name the
    // chapter from its button.
    if (data.curBigLevelName.empty() && bigLevelCon)
        for (const auto& item : bigLevelCon->items)
            if (item && item->bigLevel == data.battleBigLv && item->levelName)
                data.curBigLevelName = item->levelName->text;
    ClickBigLevel();
}

// Relies on the caller for the chapter and its name in GameData. ShowChapter has to precede the
// two sums, since it switches the grid out of own-level mode and both sums branch on that mode.
void LevelUICon::ClickBigLevel() {
    if (bigLevelCon)
        bigLevelCon->HideUI();
    if (smallLevelCon) {
        smallLevelCon->ShowUI();
        smallLevelCon->ShowChapter();
        smallLevelCon->UpdateLevelStar();
        smallLevelCon->UpdateLevelMedal();
    }
}

void LevelUICon::ClickOwnLevels() {
    GameData& data = GameData::Instance();
    // Set before the sums are refreshed: UpdateLevelStar prints this name as the grid's heading.
    data.curBigLevelName = LocalizedText::Lookup("MyLevels");
    if (bigLevelCon)
        bigLevelCon->HideUI();
    if (smallLevelCon) {
        smallLevelCon->ShowUI();
        // Back on the page of the level last raced.
        const std::vector<std::string> names = OwnLevels::Names();
        // The position in the list gives the page: with eight buttons, index 10 lies on page 10 /
        // 8 = 1, the second one. A name that is not in the list opens page 0.
        const auto at = std::find(names.begin(), names.end(), data.ownLevel);
        // At least 1, so that a grid without buttons does not divide by zero.
        const size_t perPage = std::max<size_t>(1, smallLevelCon->levelItems.size());
        smallLevelCon->ShowOwnLevels(
            at == names.end() ? 0 : static_cast<int>(static_cast<size_t>(at - names.begin()) / perPage));
        smallLevelCon->UpdateLevelStar();
        smallLevelCon->UpdateLevelMedal();
    }
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayEffect(OrnGameConfig::E_Button, 1.0f);
}

void LevelUICon::CloseSmallLevel() {
    if (bigLevelCon)
        bigLevelCon->ShowUI();
    if (smallLevelCon)
        smallLevelCon->HideUI();
}

// Chapter 5 gives 4 % 4 = 0 and shares the first scene with chapter 1; chapter 8 gives 7 % 4 = 3,
// the fourth. Chapter 0 gives -1 and falls to the default.
int LevelUICon::RaceSceneOf(int bigLevel) {
    switch ((bigLevel - 1) % 4) { // C++'s % keeps the dividend's sign
    case 0:
        return OrnGameConfig::S_Game1;
    case 1:
        return OrnGameConfig::S_Game2;
    case 2:
        return OrnGameConfig::S_Game3;
    case 3:
        return OrnGameConfig::S_Game4;
    default:
        return OrnGameConfig::S_Game1;
    }
}

// Expects the choice to be in GameData already. While the stored help flag is not positive, the
// help opens in its before-a-race mode and no scene is loaded from here.
void LevelUICon::ClickSmallLevel() {
    if (PlayerPrefs::GetInt(PrefKeys::ShowHelp, 0) <= 0) {
        if (MainCon* main = MainCon::Instance())
            main->ShowHelpUI(true);
        return;
    }
    ClearSceneData::LoadLevel(RaceSceneOfChoice());
}

int LevelUICon::RaceSceneOfChoice() {
    const GameData& data = GameData::Instance();
    return data.IsOwnLevel() ? OrnGameConfig::RaceSceneOfChapter(OwnLevels::SceneChapter(data.ownLevel))
                             : RaceSceneOf(data.battleBigLv);
}

void LevelUICon::OnClickSet() {
    if (MainCon* main = MainCon::Instance())
        main->ShowSetUI();
}

void LevelUICon::OnClickHelp() {
    if (MainCon* main = MainCon::Instance())
        main->ShowHelpUI(false);
}
