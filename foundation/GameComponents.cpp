#include "foundation/GameComponents.h"

#include "foundation/ClearSceneData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGlobal.h"
#include "menus/MainCon.h"
#include "race/LightCon.h"
#include "race/MapInfo.h"
#include "platform/core/ComponentRegistry.h"
#include "services/OrnAdmob.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/PelNative.h"

void RegisterGameComponents() {
    // foundation
    ComponentRegistry::Register<ClearSceneData>("ClearSceneData");
    ComponentRegistry::Register<OrnGlobal>("OrnGlobal");
    ComponentRegistry::Register<OrnAudioManager>("OrnAudioManager");
    // services
    ComponentRegistry::Register<OrnAdmob>("OrnAdmob");
    ComponentRegistry::Register<OrnGameCenter>("OrnGameCenter");
    ComponentRegistry::Register<OrnAnalysis>("OrnAnalysis");
    ComponentRegistry::Register<PelNative>("PelNative");
    // race
    ComponentRegistry::Register<MapInfo>("MapInfo");
    ComponentRegistry::Register<LightCon>("LightCon");
    // menus
    ComponentRegistry::Register<MainCon>("MainCon");
}
