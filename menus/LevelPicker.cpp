/*
 * Starts the menu music and turns a level button's click into a race: chapter and level go into
 * the shared GameData first, then the chapter's race scene is loaded through ClearSceneData.
 */
#include "menus/LevelPicker.h"

#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/Reflector.h"

void LevelPicker::Reflect(Reflector& r) {
    r.Field("chapter", &LevelPicker::chapter);
    r.Method("OnClickLevel", &LevelPicker::OnClickLevel);
}

void LevelPicker::Start() {
    if (OrnAudioManager* audio = OrnAudioManager::Instance())
        audio->PlayBgm(OrnGameConfig::E_BGM_MAIN);
}

void LevelPicker::OnClickLevel(int level) {
    GameData& data = GameData::Instance();
    data.battleBigLv = chapter;
    data.battleSmallLv = level;
    ClearSceneData::LoadLevel(OrnGameConfig::RaceSceneOfChapter(chapter));
}
