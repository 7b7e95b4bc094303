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
    void CloseSmallLevel();
    void ClickSmallLevel();
    void OnClickClose() { ShowUI(false); }
    void OnClickSet();
    void OnClickHelp();

    // The race scene of a chapter: 2 + ((chapter - 1) mod 4), the remainder taking the
    // dividend's sign; anything else (a chapter below 1) races in the first race scene.
    static int RaceSceneOf(int bigLevel);

    static void Reflect(Reflector& r);
};
