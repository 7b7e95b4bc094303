/*
 * Shows a level's world record on its button and turns a press into a race against it. OnClickRace
 * only requests the replay and marks the tag as waiting; Update then polls until the ghost file is
 * there and starts the level, or gives up when the request fails. The chapter is read from
 * GameData each time, the level from the linked button.
 */
#include "services/WorldRecordTag.h"

#include "foundation/GameData.h"
#include "foundation/TextFormat.h"
#include "menus/SmallLevelItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"
#include "services/OrnRecords.h"
#include "services/ScreenText.h"

#include <cstdio>

void WorldRecordTag::Reflect(Reflector& r) {
    r.Field("strip", &WorldRecordTag::strip);
    r.Field("label", &WorldRecordTag::label);
    r.Method("OnClickRace", &WorldRecordTag::OnClickRace);
}

void WorldRecordTag::AttachTo(SmallLevelItem& item) {
    if (item.GetComponentInChildren<WorldRecordTag>(true))
        return;
    GameObject* go = InstantiatePath("RecordsUI/LevelRecord", item.transform());
    // Until this link is made `item` is null, which Update treats as having no record.
    if (WorldRecordTag* tag = go ? go->GetComponent<WorldRecordTag>() : nullptr)
        tag->item = Ref<SmallLevelItem>(&item);
}

void WorldRecordTag::OnEnable() {
    // The grid came up: the records may have moved since the last look.
    if (OrnRecords* records = OrnRecords::Instance();
        records && records->online() && records->levelRecordsState() != OrnRecords::State::Loading)
        records->FetchLevelRecords();
}

void WorldRecordTag::OnClickRace() {
    SmallLevelItem* i = item.Get();
    OrnRecords* records = OrnRecords::Instance();
    // A locked level is refused here, before any replay is requested.
    if (!i || !i->isUnLock || !records)
        return;
    records->RaceTheRecord(GameData::Instance().battleBigLv, i->level);
    m_waiting = true;
}

void WorldRecordTag::Update() {
    // The holder stays active and only its strip comes and goes, so the tag keeps looking.
    const OrnRecords* records = OrnRecords::Existing();
    SmallLevelItem* i = item.Get();
    // A level of the player's own has no world record.
    const WorldEntry* record = records && records->online() && i && i->ownLevel.empty()
                                   ? records->LevelRecord(GameData::Instance().battleBigLv, i->level)
                                   : nullptr;
    if (label) {
        char time[32];
        std::snprintf(time, sizeof time, "%.2fs", record ? record->time : 0.0);
        // Empty text stands for "nothing to show" and also decides the strip's visibility below.
        const std::string want = record && i->isUnLock
                                     ? TextFormat::Fill(ScreenText::Words("WorldRecordTag"), {time})
                                     : std::string();
        ScreenText::Show(label, want);
        // Equal means the strip is in the wrong state, visible with no text or hidden with some,
        // so SetActive runs only on a change.
        if (GameObject* s = strip.Get(); s && s->activeSelf() == want.empty())
            s->SetActive(!want.empty());
    }
    if (!m_waiting || !records || !i)
        return;
    if (!records->RecordGhostFile(GameData::Instance().battleBigLv, i->level).empty()) {
        // Cleared before the click, so the level is started once per press.
        m_waiting = false;
        i->OnClickButton(); // off to the race, with the record as the ghost
    } else if (records->raceRecordState() == OrnRecords::State::Failed) {
        // Ends the wait; a new press asks again.
        m_waiting = false;
    }
}
