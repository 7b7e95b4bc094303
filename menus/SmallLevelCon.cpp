#include "menus/SmallLevelCon.h"

#include "foundation/GameData.h"
#include "menus/LevelUICon.h"
#include "menus/SmallLevelItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

void SmallLevelCon::Reflect(Reflector& r) {
    r.Field("itemParent", &SmallLevelCon::itemParent);
    r.Field("itemPrefab", &SmallLevelCon::itemPrefab);
    r.Field("levelNum", &SmallLevelCon::levelNum);
    r.Field("bigLvNumber", &SmallLevelCon::bigLvNumber);
    r.Field("starNumber", &SmallLevelCon::starNumber);
    r.Field("medalNumber", &SmallLevelCon::medalNumber);
    r.Method("OnClickClose", &SmallLevelCon::OnClickClose);
}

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
        if (auto* item = go->GetComponent<SmallLevelItem>()) {
            item->InitData(lv);
            levelItems.emplace_back(item);
        }
    }
}

void SmallLevelCon::UpdateLevelStar() {
    if (bigLvNumber)
        bigLvNumber->SetText(GameData::Instance().curBigLevelName);
    int sum = 0;
    for (const auto& item : levelItems)
        if (item)
            sum += item->UpdateStar();
    if (starNumber)
        starNumber->SetText(std::to_string(sum) + "/" + std::to_string(3 * levelItems.size()));
}

void SmallLevelCon::UpdateLevelMedal() {
    int sum = 0;
    for (const auto& item : levelItems)
        if (item)
            sum += item->UpdateMedal();
    if (medalNumber)
        medalNumber->SetText(std::to_string(sum) + "/" + std::to_string(levelItems.size()));
}

void SmallLevelCon::OnClickClose() {
    if (LevelUICon* level = LevelUICon::Instance())
        level->CloseSmallLevel();
}
