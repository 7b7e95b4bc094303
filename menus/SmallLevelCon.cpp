/*
 * Fills one fixed set of level buttons in either of two ways, as a chapter's levels or as a page
 * of the player's own maps, with showsOwnLevels recording which. InitData has to build the buttons
 * first; ShowChapter or ShowOwnLevels then binds them to levels. The star and medal updates depend
 * on that mode and on the list of names, so they come after the binding.
 */
#include "menus/SmallLevelCon.h"

#include "foundation/GameData.h"
#include "foundation/OwnLevels.h"
#include "foundation/PrefKeys.h"
#include "menus/LevelUICon.h"
#include "menus/SmallLevelItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "race/MapChecks.h"

#include <algorithm>

void SmallLevelCon::Reflect(Reflector& r) {
    r.Field("itemParent", &SmallLevelCon::itemParent);
    r.Field("itemPrefab", &SmallLevelCon::itemPrefab);
    r.Field("levelNum", &SmallLevelCon::levelNum);
    r.Field("bigLvNumber", &SmallLevelCon::bigLvNumber);
    r.Field("starNumber", &SmallLevelCon::starNumber);
    r.Field("medalNumber", &SmallLevelCon::medalNumber);
    r.Field("previousPage", &SmallLevelCon::previousPage);
    r.Field("nextPage", &SmallLevelCon::nextPage);
    r.Field("emptyNote", &SmallLevelCon::emptyNote);
    r.Method("OnClickClose", &SmallLevelCon::OnClickClose);
    r.Method("OnClickNextPage", &SmallLevelCon::OnClickNextPage);
    r.Method("OnClickPreviousPage", &SmallLevelCon::OnClickPreviousPage);
}

// Without a parent or template the list stays empty, which the other methods accept.
void SmallLevelCon::InitData() {
    levelItems.clear();
    if (!itemParent || !itemPrefab)
        return;
    for (int lv = 1; lv <= levelNum; ++lv) {
        GameObject* go = Instantiate(itemPrefab, itemParent->transform());
        if (!go)
            continue;
        // itemParent's grid places the buttons.
        go->SetName("Level" + std::to_string(lv));
        // A copy lacking the item component is not listed. ShowChapter later numbers buttons by
        // their place in this list, not by object name.
        if (auto* item = go->GetComponent<SmallLevelItem>()) {
            item->InitData(lv);
            levelItems.emplace_back(item);
        }
    }
}

// Undoes own-level mode: a short last page may have left buttons hidden, so each is activated
// again before it is given its chapter level.
void SmallLevelCon::ShowChapter() {
    showsOwnLevels = false;
    ownNames.clear();
    for (size_t i = 0; i < levelItems.size(); ++i)
        if (SmallLevelItem* item = levelItems[i].Get()) {
            item->gameObject()->SetActive(true);
            item->InitData(static_cast<int>(i) + 1);
        }
    for (const Ref<GameObject>& go : {previousPage, nextPage, emptyNote})
        if (go)
            go->SetActive(false);
}

// Rounds up: 17 names on eight buttons give (17 + 7) / 8 = 3 pages. No names still count as one
// page, which keeps the upper bound in ShowOwnLevels from falling below 0.
int SmallLevelCon::pageCount() const {
    const size_t perPage = std::max<size_t>(1, levelItems.size());
    return std::max(1, static_cast<int>((ownNames.size() + perPage - 1) / perPage));
}

void SmallLevelCon::ShowOwnLevels(int newPage) {
    // The folder is read on entering this mode and on a request for page 0; other page turns use
    // the list already held. The test has to come before the flag is set below.
    if (!showsOwnLevels || newPage == 0)
        ownNames = OwnLevels::Names();
    showsOwnLevels = true;
    // Stepping past either end stays on the nearest page.
    page = std::clamp(newPage, 0, pageCount() - 1);
    const size_t first = static_cast<size_t>(page) * levelItems.size();
    for (size_t i = 0; i < levelItems.size(); ++i) {
        SmallLevelItem* item = levelItems[i].Get();
        if (!item)
            continue;
        // On page 1 with eight buttons, button 0 shows index 8, numbered 9. Buttons past the end
        // of the list are hidden.
        const size_t at = first + i;
        item->gameObject()->SetActive(at < ownNames.size());
        if (at >= ownNames.size())
            continue;
        // Checked as the race would build it: a map that cannot be raced shows locked and says why.
        const std::string& name = ownNames[at];
        std::string text, why;
        // A failed read leaves its own reason in why; after a successful one the check's result
        // replaces it, empty when the map can be raced.
        if (OwnLevels::ReadMap(OwnLevels::MapFile(name), text, why))
            why = MapChecks::FirstUnplayableBrief(MapChecks::CheckText(text, name));
        item->InitOwnLevel(static_cast<int>(at) + 1, name, why);
    }
    if (previousPage)
        previousPage->SetActive(page > 0);
    if (nextPage)
        nextPage->SetActive(page + 1 < pageCount());
    if (emptyNote)
        emptyNote->SetActive(ownNames.empty());
}

// The total is out of three stars a level, so eight levels show "/24".
void SmallLevelCon::UpdateLevelStar() {
    if (bigLvNumber)
        bigLvNumber->SetText(GameData::Instance().curBigLevelName);
    int sum = 0;
    size_t count = levelItems.size();
    if (showsOwnLevels) {
        // The sums of every own level, not only the page's.
        for (const std::string& name : ownNames)
            sum += std::clamp(PlayerPrefs::GetInt(PrefKeys::ForOwnLevel(name).star, 0), 0, 3);
        // The total is already complete, so this only redraws the buttons in use; a hidden one may
        // still be bound to a map from an earlier page.
        for (const auto& item : levelItems)
            if (item && item->gameObject()->activeSelf())
                item->UpdateStar();
        count = ownNames.size();
    } else {
        for (const auto& item : levelItems)
            if (item)
                sum += item->UpdateStar();
    }
    if (starNumber)
        starNumber->SetText(std::to_string(sum) + "/" + std::to_string(3 * count));
}

// Counts levels rather than adding grades: a stored grade of 3 or more adds one, a grade of 2 adds
// nothing. The total is therefore out of the number of levels.
void SmallLevelCon::UpdateLevelMedal() {
    int sum = 0;
    size_t count = levelItems.size();
    if (showsOwnLevels) {
        for (const std::string& name : ownNames)
            sum += PlayerPrefs::GetInt(PrefKeys::ForOwnLevel(name).medal, 0) > 2 ? 1 : 0;
        for (const auto& item : levelItems)
            if (item && item->gameObject()->activeSelf())
                item->UpdateMedal();
        count = ownNames.size();
    } else {
        for (const auto& item : levelItems)
            if (item)
                sum += item->UpdateMedal();
    }
    if (medalNumber)
        medalNumber->SetText(std::to_string(sum) + "/" + std::to_string(count));
}

// Goes through the selection screen because closing the grid also has to bring the chapter list
// back.
void SmallLevelCon::OnClickClose() {
    if (LevelUICon* level = LevelUICon::Instance())
        level->CloseSmallLevel();
}
