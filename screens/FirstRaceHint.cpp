#include "screens/FirstRaceHint.h"

#include "foundation/GameData.h"
#include "foundation/LocalizedText.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnGlobal.h"
#include "foundation/OrnLocalizedString.h"
#include "foundation/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"

namespace {
constexpr const char* kPedalTip = "FirstRaceTip";

void SetActive(GameObject* overlay, const char* child, bool active) {
    if (Transform* t = overlay->transform()->Find(child))
        t->gameObject()->SetActive(active);
}
} // namespace

void FirstRaceHint::Reflect(Reflector& r) {
    r.Field("overlay", &FirstRaceHint::overlay);
}

bool FirstRaceHint::Wanted(bool touch, int chapter, int level, bool levelCompleted) {
    return touch && chapter == 1 && level == 1 && !levelCompleted;
}

FirstRaceHint::Plan FirstRaceHint::PlanFor(bool touch, int chapter, int level, bool levelCompleted,
                                           const std::string& mapHint, bool touchTip) {
    Plan plan;
    if (Wanted(touch, chapter, level, levelCompleted)) {
        plan.pedal = true;
        plan.tip = kPedalTip;
    } else if (!levelCompleted && !mapHint.empty()) {
        plan.tip = touch && touchTip ? mapHint + "Touch" : mapHint;
    }
    return plan;
}

void FirstRaceHint::Start() {
    GameObject* o = overlay.Get();
    if (!o)
        return;
    const GameData& data = GameData::Instance();
    const OrnGlobal* global = OrnGlobal::Instance();
    if (data.IsOwnLevel()) {
        // A map of the player's own: no hints, its key names none of ours.
        o->SetActive(false);
        return;
    }
    const bool touch = global && global->isMobile;
    const GameCon* gc = GameCon::Instance();
    const MapInfo* info = gc && gc->groundManager ? gc->groundManager->GetMapInfo() : nullptr;
    const std::string mapHint = info ? info->firstRaceHint : "";
    const bool touchTip =
        !mapHint.empty() && !OrnLocalizedString::Instance().LocalizedString(mapHint + "Touch").empty();
    const bool completed =
        PlayerPrefs::GetInt(PrefKeys::LvComplete(data.battleBigLv, data.battleSmallLv), 0) > 0;
    const Plan plan = PlanFor(touch, data.battleBigLv, data.battleSmallLv, completed, mapHint, touchTip);
    o->SetActive(!plan.tip.empty());
    if (plan.tip.empty())
        return;
    m_pedal = plan.pedal;
    SetActive(o, "Hole", plan.pedal);
    SetActive(o, "Ring", plan.pedal);
    if (Transform* tip = o->transform()->Find("Tip"))
        if (auto* text = tip->gameObject()->GetComponent<LocalizedText>()) {
            text->key = plan.tip;
            text->Refresh();
        }
    OrnEvents::Instance().AddAction(OrnGameConfig::N_StartGame, this, &FirstRaceHint::OnStartGame);
}

void FirstRaceHint::OnStartGame() {
    // The pedal hint has done its work once the race runs; a level's hint is read on the way.
    if (m_pedal)
        Hide();
    else
        Invoke(
            "hide", [this] { Hide(); }, kTipSeconds);
}

void FirstRaceHint::Hide() {
    if (GameObject* o = overlay.Get())
        o->SetActive(false);
}
