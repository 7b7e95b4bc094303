/*
 * Decides whether a race opens with a hint, shows it in the matching panel and takes it away
 * again. Start gathers the facts from saved data, the loaded map and the string table and passes
 * them to PlanFor, which makes the choice without touching a scene object. An empty tip in the
 * returned plan switches the overlay off, and no event is awaited. Otherwise Start fills the panel
 * and waits for N_StartGame; m_intro then tells OnStartGame whether to hide at once or after a
 * delay.
 */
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
constexpr const char* kTouchTip = "FirstRaceTip";
constexpr const char* kKeysTip = "FirstRaceKeysTip";
} // namespace

void FirstRaceHint::Reflect(Reflector& r) {
    r.Field("overlay", &FirstRaceHint::overlay);
    r.Field("touchHint", &FirstRaceHint::touchHint);
    r.Field("keysHint", &FirstRaceHint::keysHint);
}

bool FirstRaceHint::Wanted(int chapter, int level, bool levelCompleted) {
    return chapter == 1 && level == 1 && !levelCompleted;
}

// Driving help goes first, so on an uncompleted 1-1 a hint named by the map is not used. Elsewhere
// a map hint "Ice" becomes "IceTouch" for a touch player if that text exists, yet plan.touch stays
// false and the keys panel shows it. A completed level passes both cases and returns an empty tip.
FirstRaceHint::Plan FirstRaceHint::PlanFor(bool touch, int chapter, int level, bool levelCompleted,
                                           const std::string& mapHint, bool touchTip) {
    Plan plan;
    if (Wanted(chapter, level, levelCompleted)) {
        plan.intro = true;
        plan.touch = touch;
        plan.tip = touch ? kTouchTip : kKeysTip;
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
    // Without a race controller, ground manager or map there is simply no map hint; the driving
    // help on 1-1 does not depend on them.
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
    m_intro = plan.intro;
    GameObject* shown = plan.touch ? touchHint.Get() : keysHint.Get();
    if (GameObject* t = touchHint.Get())
        t->SetActive(plan.touch);
    if (GameObject* k = keysHint.Get())
        k->SetActive(!plan.touch);
    // The text is looked up in a child that must be called "Tip"; if that or its LocalizedText is
    // absent, the panel still shows, with its text untouched.
    if (shown)
        if (Transform* tip = shown->transform()->Find("Tip"))
            if (auto* text = tip->gameObject()->GetComponent<LocalizedText>()) {
                text->key = plan.tip;
                text->Refresh();
            }
    OrnEvents::Instance().AddAction(OrnGameConfig::N_StartGame, this, &FirstRaceHint::OnStartGame);
}

void FirstRaceHint::OnStartGame() {
    // How to drive has done its work once the race runs; a level's hint is read on the way.
    if (m_intro)
        Hide();
    else
        Invoke(
            "hide", [this] { Hide(); }, kTipSeconds);
}

void FirstRaceHint::Hide() {
    if (GameObject* o = overlay.Get())
        o->SetActive(false);
}
