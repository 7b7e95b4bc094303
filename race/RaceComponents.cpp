/*
 * Ties the race's component classes to text names in ComponentRegistry, through one function that
 * makes a Register call for each class. The names are plain strings that the compiler does not
 * compare with the class in the angle brackets, so a new component needs its include and its own
 * line here.
 */
#include "race/RaceComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "race/BgCon.h"
#include "race/BgManager.h"
#include "race/CameraFllow.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/CarReplay.h"
#include "race/CarSound.h"
#include "race/DrawCube.h"
#include "race/FinishPointCon.h"
#include "race/GameCon.h"
#include "race/GhostTag.h"
#include "race/GroundManager.h"
#include "race/LightCon.h"
#include "race/MapFinish.h"
#include "race/MapInfo.h"
#include "race/MapView.h"
#include "race/RoleCollision.h"
#include "race/StarCon.h"
#include "race/WheelVisual.h"

void RegisterRaceComponents() {
    // RaceContent::MedalTimes looks for this same text in the "type" field of a map's components,
    // so the two must change together.
    ComponentRegistry::Register<MapInfo>("MapInfo");
    ComponentRegistry::Register<LightCon>("LightCon");
    ComponentRegistry::Register<DrawCube>("DrawCube");
    ComponentRegistry::Register<GroundManager>("GroundManager");
    ComponentRegistry::Register<FinishPointCon>("FinishPointCon");
    ComponentRegistry::Register<MapFinish>("MapFinish");
    ComponentRegistry::Register<StarCon>("StarCon");
    ComponentRegistry::Register<RoleCollision>("RoleCollision");
    ComponentRegistry::Register<CarController>("CarController");
    ComponentRegistry::Register<WheelVisual>("WheelVisual");
    ComponentRegistry::Register<CarSound>("CarSound");
    ComponentRegistry::Register<CarManager>("CarManager");
    ComponentRegistry::Register<CarReplay>("CarReplay");
    ComponentRegistry::Register<GameCon>("GameCon");
    // Spelled as the class is; correcting the string alone would register a different name.
    ComponentRegistry::Register<CameraFllow>("CameraFllow");
    ComponentRegistry::Register<BgCon>("BgCon");
    ComponentRegistry::Register<BgManager>("BgManager");
    ComponentRegistry::Register<GhostTag>("GhostTag");
    ComponentRegistry::Register<MapView>("MapView");
}
