#pragma once
// The level grid: a chapter's levels (levelNum copies of the level button, level 1 first, and the
// chapter's sums in the header), or the player's own maps in the data folder's Levels/, levelNum a
// page with page buttons and the sums of all of them. The records and locks are read each time the
// grid is shown.

#include "screens/CanvasCon.h"

#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

#include <memory>
#include <string>
#include <vector>

class Reflector;
class RectTransform;
class SmallLevelItem;
class Template;
class Text;

class SmallLevelCon : public CanvasCon {
public:
    Ref<RectTransform> itemParent;
    // The level button. The engine has no copy of a live object, so every button, the first
    // included, is built from this template.
    std::shared_ptr<Template> itemPrefab;
    int levelNum = 8;
    std::vector<Ref<SmallLevelItem>> levelItems;
    Ref<Text> bigLvNumber;
    Ref<Text> starNumber;
    Ref<Text> medalNumber;
    // For the player's own levels: the page buttons and the note shown when there are none.
    Ref<GameObject> previousPage;
    Ref<GameObject> nextPage;
    Ref<GameObject> emptyNote;

    bool showsOwnLevels = false;
    int page = 0;
    std::vector<std::string> ownNames; // every own level, in the grid's order

    void InitData();
    // The grid as GameData's chapter's levels.
    void ShowChapter();
    // The grid as the own levels, one page of them; a map that cannot be raced shows locked.
    void ShowOwnLevels(int page);
    int pageCount() const;
    void UpdateLevelStar();
    void UpdateLevelMedal();
    void OnClickClose();
    void OnClickNextPage() { ShowOwnLevels(page + 1); }
    void OnClickPreviousPage() { ShowOwnLevels(page - 1); }

    static void Reflect(Reflector& r);
};
