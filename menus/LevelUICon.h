#pragma once
// The level selection: the chapter list and the level grid of the chosen chapter. Choosing an
// open level shows the help before the very first race, then loads the chapter's race scene
// through the clearing scene.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class BigLevelCon;
class Reflector;
class SmallLevelCon;

class LevelUICon : public Component {
public:
    static inline Ref<LevelUICon> instance;
    static LevelUICon* Instance() { return instance.Get(); }

    Ref<BigLevelCon> bigLevelCon;
    Ref<SmallLevelCon> smallLevelCon;

    void Awake() override;
    void OnDestroy() override;

    void ShowUI(bool isShow);
    void ShowSmallUI();
    void ClickBigLevel();
    // The "My levels" entry of the chapter list: the grid of the player's own maps.
    void ClickOwnLevels();
    void CloseSmallLevel();
    void ClickSmallLevel();
    void OnClickClose() { ShowUI(false); }
    void OnClickSet();
    void OnClickHelp();

    // The race scene of a chapter: 2 + ((chapter - 1) mod 4), the remainder taking the
    // dividend's sign; anything else (a chapter below 1) races in the first race scene.
    static int RaceSceneOf(int bigLevel);
    // The race scene of what GameData says is chosen: an own level's scenery, else the chapter's.
    static int RaceSceneOfChoice();

    static void Reflect(Reflector& r);
};
