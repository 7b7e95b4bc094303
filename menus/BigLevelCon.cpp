/*
 * Fills the chapter list when it wakes: the table is loaded, and its entries become copies of the
 * item template that receive their number, thresholds, name key and picture. The lock is tested
 * after those values are in place, since a copy may already have tested it with the template's.
 * Finished items are kept in table order, and holding any of them is what stops a second build.
 */
#include "menus/BigLevelCon.h"

#include "foundation/LocalizedText.h"
#include "foundation/OrnGameConfig.h"
#include "menus/BigLevelItem.h"
#include "menus/ContentTables.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void BigLevelCon::Reflect(Reflector& r) {
    r.Field("itemParent", &BigLevelCon::itemParent);
    r.Field("itemTemplate", &BigLevelCon::itemTemplate);
    r.Field("chapterTable", &BigLevelCon::chapterTable);
}

void BigLevelCon::Awake() {
    BuildItems();
}

void BigLevelCon::BuildItems() {
    if (!itemParent || !itemTemplate || !items.empty())
        return;
    const std::vector<ChapterEntry> chapters = ContentTables::LoadChapters(chapterTable);
    for (size_t i = 0; i < chapters.size(); ++i) {
        const ChapterEntry& c = chapters[i];
        GameObject* go = Instantiate(itemTemplate, itemParent->transform());
        if (!go)
            continue;
        // itemParent's row places the buttons.
        go->SetName("Chapter" + std::to_string(c.bigLevel));
        auto* item = go->GetComponent<BigLevelItem>();
        // A copy without a BigLevelItem stays under the parent but is left out of items.
        if (!item)
            continue;
        item->bigLevel = c.bigLevel;
        item->unlockStars = c.unlockStars;
        item->unlockMedals = c.unlockMedals;
        if (item->levelName)
            if (auto* name = item->levelName->gameObject()->GetComponent<LocalizedText>()) {
                name->key = c.name;
                name->Refresh();
            }
        // The picture of the race scene the chapter races in (scenes 1 to 4 take turns).
        if (Image* picture = item->levelImage.Get()) {
            // Counts scenes from chapter 1's, which gives 1: if chapter 1 raced in scene 3 and
            // this one in scene 5, 5 - 3 + 1 = 3 loads Chapter3. Without such a picture the
            // template's sprite stays.
            const int scene =
                OrnGameConfig::RaceSceneOfChapter(c.bigLevel) - OrnGameConfig::RaceSceneOfChapter(1) + 1;
            if (auto sprite = Resources::TryLoad<UISprite>("UI/Chapters/Chapter" + std::to_string(scene)))
                picture->sprite = sprite;
        }
        // It woke with the template's values; test the lock again with the chapter's own.
        item->UpdateLock();
        items.emplace_back(item);
    }
}
