/*
 * Ties text names to component classes in one registry, so that a component can be asked for by a
 * string instead of by its type. Each call passes the class as a template argument and its name as
 * text, which is why the header of every registered class is included here. The platform's
 * components have their own registration functions, and RegisterAllComponents runs those first and
 * the game's own list last. A program calls it before it loads a scene or opens a race, since a
 * name has to be known by the time it is looked up.
 */
#include "foundation/GameComponents.h"

#include "foundation/ClearSceneData.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGlobal.h"
#include "menus/LevelPicker.h"
#include "menus/MainCon.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/MeshLoader.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UIComponents.h"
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
#include "race/GroundManager.h"
#include "race/LightCon.h"
#include "race/MapFinish.h"
#include "race/MapInfo.h"
#include "race/RoleCollision.h"
#include "race/StarCon.h"
#include "race/WheelVisual.h"
#include "screens/BattleUICon.h"
#include "screens/ButtonAction.h"
#include "screens/CarPicker.h"
#include "screens/CarUIIngameCon.h"
#include "screens/FailureUICon.h"
#include "screens/GameOverUICon.h"
#include "screens/PauseUICon.h"
#include "screens/RecommendUI.h"
#include "services/OrnAdmob.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/PelNative.h"
#include "visual/AutoDestroy.h"
#include "visual/DebugLog.h"
#include "visual/FpsShow.h"
#include "visual/RapidBlurEffect.h"
#include "visual/ShadowObject.h"
#include "visual/ShadowProjector.h"
#include "visual/Spin.h"

// A new game component needs its header included above and a line in this list. The text is the
// key for lookups: renaming the class alone changes nothing for them, while changing the text cuts
// off whatever still uses the old name.
void RegisterGameComponents() {
    // Not a component but the mesh loader, set up here so that whoever registers the game's
    // components has it as well.
    MeshLoader::RegisterLoader();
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
    // The text repeats the spelling of the class letter for letter; a lookup under any other
    // spelling would not match this entry.
    ComponentRegistry::Register<CameraFllow>("CameraFllow");
    ComponentRegistry::Register<BgCon>("BgCon");
    ComponentRegistry::Register<BgManager>("BgManager");
    // screens
    ComponentRegistry::Register<BattleUICon>("BattleUICon");
    ComponentRegistry::Register<RecommendUI>("RecommendUI");
    ComponentRegistry::Register<ButtonAction>("ButtonAction");
    ComponentRegistry::Register<GameOverUICon>("GameOverUICon");
    ComponentRegistry::Register<FailureUICon>("FailureUICon");
    ComponentRegistry::Register<PauseUICon>("PauseUICon");
    ComponentRegistry::Register<CarUIIngameCon>("CarUIIngameCon");
    ComponentRegistry::Register<CarPicker>("CarPicker");
    // visual
    ComponentRegistry::Register<RapidBlurEffect>("RapidBlurEffect");
    ComponentRegistry::Register<AutoDestroy>("AutoDestroy");
    ComponentRegistry::Register<Spin>("Spin");
    ComponentRegistry::Register<ShadowObject>("ShadowObject");
    ComponentRegistry::Register<ShadowProjector>("ShadowProjector");
    ComponentRegistry::Register<DebugLog>("DebugLog");
    ComponentRegistry::Register<FpsShow>("FpsShow");
    // menus
    ComponentRegistry::Register<MainCon>("MainCon");
    ComponentRegistry::Register<LevelPicker>("LevelPicker");
}

// The full set for a program that runs races: physics, rendering, audio and UI, then the game. The
// headless benchmarks use it too, so render and UI types are known even where nothing is drawn.
void RegisterAllComponents() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterUIComponents();
    RegisterGameComponents();
}
