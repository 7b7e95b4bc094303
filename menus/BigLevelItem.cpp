/*
 * Decides whether a chapter button is open and passes its chapter on when clicked. UpdateLock
 * compares the saved totals with the thresholds, switches the locked and open parts of the button,
 * and leaves the result in isUnLock. OnClickButton goes by that flag without reading the totals
 * again, so UpdateLock has to run after the thresholds or the saved totals change.
 */
#include "menus/BigLevelItem.h"

#include "foundation/GameData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/PrefKeys.h"
#include "menus/LevelUICon.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {
// References left unset in the template are skipped here and in Show, so a button may lack some of
// its parts.
void SetText(const Ref<Text>& t, std::string value) {
    if (t)
        t->SetText(std::move(value));
}
void Show(const Ref<GameObject>& go, bool on) {
    if (go)
        go->SetActive(on);
}
std::string Ratio(int a, int b) {
    return std::to_string(a) + "/" + std::to_string(b);
}
} // namespace

void BigLevelItem::Reflect(Reflector& r) {
    r.Field("bigLevel", &BigLevelItem::bigLevel);
    r.Field("button", &BigLevelItem::button);
    r.Field("unlockStars", &BigLevelItem::unlockStars);
    r.Field("starNum", &BigLevelItem::starNum);
    r.Field("unlockMedals", &BigLevelItem::unlockMedals);
    r.Field("medalNum", &BigLevelItem::medalNum);
    r.Field("starMedalBG", &BigLevelItem::starMedalBG);
    r.Field("lockObj", &BigLevelItem::lockObj);
    r.Field("unlockStarText", &BigLevelItem::unlockStarText);
    r.Field("unlockMedalText", &BigLevelItem::unlockMedalText);
    r.Field("isUnLock", &BigLevelItem::isUnLock);
    r.Field("levelName", &BigLevelItem::levelName);
    r.Field("levelImage", &BigLevelItem::levelImage);
    r.Field("lockedPictureColor", &BigLevelItem::lockedPictureColor);
    r.Method("OnClickButton", &BigLevelItem::OnClickButton);
}

void BigLevelItem::UpdateLock() {
    const int stars = PlayerPrefs::GetInt(PrefKeys::TotalStarNum, 0);
    const int gold = PlayerPrefs::GetInt(PrefKeys::TotalGlodMedalNum, 0);
    // Missing either total locks the chapter: with 25 stars and 2 gold medals against thresholds
    // of 20 and 3 it stays shut and shows 25/20 and 2/3. Thresholds of 0 open it with nothing
    // saved, as both totals default to 0.
    const bool locked = stars < unlockStars || gold < unlockMedals;
    if (Image* picture = levelImage.Get())
        picture->color = locked ? lockedPictureColor : Color::white;
    if (locked) {
        isUnLock = false;
        Show(starMedalBG, false);
        Show(lockObj, true);
        SetText(unlockStarText, Ratio(stars, unlockStars));
        SetText(unlockMedalText, Ratio(gold, unlockMedals));
        return;
    }
    isUnLock = true;
    Show(starMedalBG, true);
    Show(lockObj, false);
    int starSum = 0;
    int goldCount = 0;
    // These sums cover this chapter's levels 1 to 8 alone, unlike the totals that decide the lock.
    // A saved medal counts as gold only above 2, so medals of 3, 2 and 3 add up to 2.
    for (int i = 1; i <= 8; ++i) {
        starSum += PlayerPrefs::GetInt(PrefKeys::Star(bigLevel, i), 0);
        if (PlayerPrefs::GetInt(PrefKeys::Medal(bigLevel, i), 0) > 2)
            ++goldCount;
    }
    SetText(starNum, std::to_string(starSum));
    SetText(medalNum, std::to_string(goldCount));
}

void BigLevelItem::OnClickButton() {
    if (isUnLock) {
        // The choice is written before ClickBigLevel runs, so anything that call reads from
        // GameData is already this chapter's.
        GameData& data = GameData::Instance();
        data.curBigLevelName = levelName ? levelName->text : std::string();
        data.battleBigLv = bigLevel;
        data.ownLevel.clear(); // a chapter's level is chosen now, not one of the player's own
        if (LevelUICon* level = LevelUICon::Instance())
            level->ClickBigLevel();
    }
    // A locked chapter still answers with the click.
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayEffect(OrnGameConfig::E_Button, 1.0f);
}
