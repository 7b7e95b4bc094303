/*
 * Asks for the current level's world record and restarts the race once its replay file is ready.
 * OnClick only starts the request in OrnRecords and sets m_waiting; Update polls the outcome,
 * since nothing here may block the frame. The button hides itself when enabled while online
 * records are off.
 */
#include "services/RaceRecordButton.h"

#include "foundation/GameData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"
#include "race/GameCon.h"
#include "services/OrnRecords.h"
#include "services/ScreenText.h"

void RaceRecordButton::Reflect(Reflector& r) {
    r.Field("label", &RaceRecordButton::label);
    r.Method("OnClick", &RaceRecordButton::OnClick);
}

void RaceRecordButton::AttachTo(GameObject& resultsPanel) {
    if (resultsPanel.GetComponentInChildren<RaceRecordButton>(true))
        return;
    if (GameObject* go = InstantiatePath("RecordsUI/RaceRecordButton", resultsPanel.transform()))
        go->SetActive(true); // its own OnEnable hides it again while offline
}

void RaceRecordButton::OnEnable() {
    const OrnRecords* records = OrnRecords::Existing();
    if (!records || !records->online())
        gameObject()->SetActive(false);
}

void RaceRecordButton::OnClick() {
    // Checked again at the click, because online records can be turned off after OnEnable let the
    // button show.
    OrnRecords* records = OrnRecords::Instance();
    if (!records || !records->online())
        return;
    const GameData& d = GameData::Instance();
    records->RaceTheRecord(d.battleBigLv, d.battleSmallLv);
    m_waiting = true;
}

void RaceRecordButton::Update() {
    const OrnRecords* records = OrnRecords::Existing();
    const GameData& d = GameData::Instance();
    // The file is asked for by the level now in GameData, so a record chosen for another level
    // does not count as ready. The path is empty until then.
    const bool ready = records && !records->RecordGhostFile(d.battleBigLv, d.battleSmallLv).empty();
    const char* key = !records || !m_waiting                                    ? "RaceTheRecord"
                      : records->raceRecordState() == OrnRecords::State::Failed ? "RaceTheRecordNone"
                                                                                : "RaceTheRecordLoading";
    ScreenText::Show(label, ScreenText::Words(key));
    // A file already there from an earlier choice restarts nothing without a click. m_waiting is
    // cleared before ReplayGame, so one click gives one restart.
    if (m_waiting && ready) {
        m_waiting = false;
        if (GameCon* gc = GameCon::Instance())
            gc->ReplayGame(); // the level again, the world record as its ghost
    } else if (m_waiting && records && records->raceRecordState() == OrnRecords::State::Failed) {
        m_waiting = false;
    }
}
