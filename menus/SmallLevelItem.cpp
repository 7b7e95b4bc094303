/*
 * Runs one level button, which stands either for a numbered level of the current chapter or, when
 * ownLevel is set, for one of the player's maps. That string decides which records Keys reads, how
 * the lock is worked out and what a click stores. Both Init methods set the identity first and
 * then refresh the lock, while stars and medal are drawn by separate calls from the grid. A click
 * on an open level writes the choice to GameData and hands over to LevelUICon.
 */
#include "menus/SmallLevelItem.h"

#include "foundation/GameData.h"
#include "foundation/LocalizedText.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OwnLevels.h"
#include "foundation/PrefKeys.h"
#include "foundation/TextFormat.h"
#include "menus/LevelUICon.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISprite.h"
#include "screens/RaceScreens.h"
#include "services/WorldRecordTag.h"

#include <algorithm>
#include <cmath>

void SmallLevelItem::Reflect(Reflector& r) {
    r.Field("level", &SmallLevelItem::level);
    r.Field("levelText", &SmallLevelItem::levelText);
    r.Field("stars", &SmallLevelItem::stars);
    r.Field("medalImage", &SmallLevelItem::medalImage);
    r.Field("medals", &SmallLevelItem::medals);
    r.Field("lockObj", &SmallLevelItem::lockObj);
    r.Field("unlockObj", &SmallLevelItem::unlockObj);
    r.Field("isUnLock", &SmallLevelItem::isUnLock);
    r.Field("nameText", &SmallLevelItem::nameText);
    r.Field("timeText", &SmallLevelItem::timeText);
    r.Method("OnClickButton", &SmallLevelItem::OnClickButton);
}

// Buttons are reused between the two kinds of grid, so this also takes back what InitOwnLevel
// changed. The own-level strings must be empty before UpdateLock, which would otherwise judge the
// button as a player's map.
void SmallLevelItem::InitData(int lv) {
    level = lv;
    ownLevel.clear();
    unplayable.clear();
    WorldRecordTag::AttachTo(*this); // the level's world record, while online records are on
    if (levelText)
        levelText->SetText(std::to_string(lv));
    for (const Ref<Text>& t : {nameText, timeText})
        if (t)
            t->gameObject()->SetActive(false);
    if (levelText)
        levelText->gameObject()->SetActive(true);
    UpdateLock();
}

void SmallLevelItem::InitOwnLevel(int lv, const std::string& name, const std::string& whyUnplayable) {
    level = lv;
    ownLevel = name;
    unplayable = whyUnplayable;
    // The name takes the number's place; the best time sits under it.
    if (levelText)
        levelText->gameObject()->SetActive(false);
    if (nameText) {
        nameText->gameObject()->SetActive(true);
        nameText->SetText(name);
    }
    if (timeText) {
        timeText->gameObject()->SetActive(true);
        // Keys depends on ownLevel, assigned above. A missing record comes back as the default
        // time, and that, like zero, a negative or a non-finite value, shows as "--".
        const float best = PlayerPrefs::GetFloat(Keys().bestTime, PrefKeys::DefaultBestTime);
        timeText->SetText(std::isfinite(best) && best > 0 && best < PrefKeys::DefaultBestTime
                              ? RaceScreens::Fixed(best, 1) + "s"
                              : "--");
    }
    UpdateLock();
}

// The chapter is taken from GameData at the time of the call, not kept in the button, so it must
// be current before any record is read.
PrefKeys::LevelKeys SmallLevelItem::Keys() const {
    return ownLevel.empty() ? PrefKeys::ForLevel(GameData::Instance().battleBigLv, level)
                            : PrefKeys::ForOwnLevel(ownLevel);
}

void SmallLevelItem::UpdateLock() {
    const int chapter = GameData::Instance().battleBigLv;
    // A player's map is open when no reason against it was given. In a chapter, level 1 is open
    // without any record, and later levels need a stored value of exactly 1.
    isUnLock = !ownLevel.empty()
                   ? unplayable.empty()
                   : level == 1 || PlayerPrefs::GetInt(PrefKeys::UnlockLevel(chapter, level), 0) == 1;
    if (lockObj)
        lockObj->SetActive(!isUnLock);
    // A map of one's own that cannot be raced keeps its name in sight under the lock.
    if (unlockObj)
        unlockObj->SetActive(isUnLock || !ownLevel.empty());
}

// A stored 2 lights the pictures at index 0 and 1 and hides the rest. The stored count is returned
// for the grid's total.
int SmallLevelItem::UpdateStar() {
    const int n = PlayerPrefs::GetInt(Keys().star, 0);
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i])
            stars[i]->SetActive(static_cast<int>(i) < n);
    return n;
}

// The return value is the level's share of the grid's medal count, 1 from grade 3 upwards,
// whatever picture is shown.
int SmallLevelItem::UpdateMedal() {
    const int g = PlayerPrefs::GetInt(Keys().medal, 0);
    if (medalImage && !medals.empty()) {
        // A grade past the pictures shows the best one rather than nothing.
        const size_t index = static_cast<size_t>(std::clamp(g, 0, static_cast<int>(medals.size()) - 1));
        medalImage->sprite = medals[index];
    }
    return g > 2 ? 1 : 0;
}

void SmallLevelItem::OnClickButton() {
    // Comes before the lock test, since such a map is locked too and the click would otherwise end
    // without a word.
    if (!ownLevel.empty() && !unplayable.empty()) {
        // A map of one's own that cannot be raced says why, once a click.
        OsBridge::Current().Toast(
            TextFormat::Fill(LocalizedText::Lookup("OwnLevelUnplayable"), {ownLevel, unplayable}),
            ToastLength::Long);
        return;
    }
    if (!isUnLock)
        return;
    GameData& data = GameData::Instance();
    // Assigned for both kinds: for a chapter level the string is empty, which clears a map chosen
    // earlier.
    data.ownLevel = ownLevel;
    if (!ownLevel.empty()) {
        data.battleBigLv = OwnLevels::SceneChapter(ownLevel);
        data.battleSmallLv = 1;
    } else {
        // The chapter itself is left alone here; it is the one the grid is already showing.
        data.battleSmallLv = level;
    }
    // Called once GameData is filled, because the race scene is worked out from it during this
    // call.
    if (LevelUICon* lv = LevelUICon::Instance())
        lv->ClickSmallLevel();
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayEffect(OrnGameConfig::E_Button, 1.0f);
}
