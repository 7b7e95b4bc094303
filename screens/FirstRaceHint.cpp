#include "screens/FirstRaceHint.h"

#include "foundation/GameData.h"
#include "foundation/OrnEvents.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnGlobal.h"
#include "foundation/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Reflector.h"

void FirstRaceHint::Reflect(Reflector& r) {
    r.Field("overlay", &FirstRaceHint::overlay);
    r.Field("touchHint", &FirstRaceHint::touchHint);
    r.Field("keysHint", &FirstRaceHint::keysHint);
}

bool FirstRaceHint::Wanted(int chapter, int level, bool levelCompleted) {
    return chapter == 1 && level == 1 && !levelCompleted;
}

void FirstRaceHint::Start() {
    const GameData& data = GameData::Instance();
    const OrnGlobal* global = OrnGlobal::Instance();
    const bool touch = global && global->isMobile;
    const bool show = !data.IsOwnLevel() && Wanted(data.battleBigLv, data.battleSmallLv,
                                                   PlayerPrefs::GetInt(PrefKeys::LvComplete(1, 1), 0) > 0);
    if (GameObject* o = touchHint.Get())
        o->SetActive(touch);
    if (GameObject* o = keysHint.Get())
        o->SetActive(!touch);
    if (GameObject* o = overlay.Get())
        o->SetActive(show);
    if (show)
        OrnEvents::Instance().AddAction(OrnGameConfig::N_StartGame, this, &FirstRaceHint::OnStartGame);
}

void FirstRaceHint::OnStartGame() {
    if (GameObject* o = overlay.Get())
        o->SetActive(false);
}
