#include "menus/SmallLevelItem.h"

#include "foundation/GameData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/PrefKeys.h"
#include "menus/LevelUICon.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISprite.h"
#include "services/WorldRecordTag.h"

#include <algorithm>

void SmallLevelItem::Reflect(Reflector& r) {
    r.Field("level", &SmallLevelItem::level);
    r.Field("levelText", &SmallLevelItem::levelText);
    r.Field("stars", &SmallLevelItem::stars);
    r.Field("medalImage", &SmallLevelItem::medalImage);
    r.Field("medals", &SmallLevelItem::medals);
    r.Field("lockObj", &SmallLevelItem::lockObj);
    r.Field("unlockObj", &SmallLevelItem::unlockObj);
    r.Field("isUnLock", &SmallLevelItem::isUnLock);
    r.Method("OnClickButton", &SmallLevelItem::OnClickButton);
}

void SmallLevelItem::InitData(int lv) {
    level = lv;
    WorldRecordTag::AttachTo(*this); // the level's world record, while online records are on
    if (levelText)
        levelText->SetText(std::to_string(lv));
    UpdateLock();
}

void SmallLevelItem::UpdateLock() {
    const int chapter = GameData::Instance().battleBigLv;
    isUnLock = level == 1 || PlayerPrefs::GetInt(PrefKeys::UnlockLevel(chapter, level), 0) == 1;
    if (lockObj)
        lockObj->SetActive(!isUnLock);
    if (unlockObj)
        unlockObj->SetActive(isUnLock);
}

int SmallLevelItem::UpdateStar() {
    const int n = PlayerPrefs::GetInt(PrefKeys::Star(GameData::Instance().battleBigLv, level), 0);
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i])
            stars[i]->SetActive(static_cast<int>(i) < n);
    return n;
}

int SmallLevelItem::UpdateMedal() {
    const int g = PlayerPrefs::GetInt(PrefKeys::Medal(GameData::Instance().battleBigLv, level), 0);
    if (medalImage && !medals.empty()) {
        // A grade past the pictures shows the best one rather than nothing.
        const size_t index = static_cast<size_t>(std::clamp(g, 0, static_cast<int>(medals.size()) - 1));
        medalImage->sprite = medals[index];
    }
    return g > 2 ? 1 : 0;
}

void SmallLevelItem::OnClickButton() {
    if (!isUnLock)
        return;
    GameData::Instance().battleSmallLv = level;
    if (LevelUICon* lv = LevelUICon::Instance())
        lv->ClickSmallLevel();
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayEffect(OrnGameConfig::E_Button, 1.0f);
}
