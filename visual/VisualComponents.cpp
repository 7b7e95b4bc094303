/*
 * Ties the component classes of this folder to the string names the registry knows them by. One
 * function makes a Register call per type, and the type is a template argument, which is why the
 * header of each registered class is included above.
 */
#include "visual/VisualComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "visual/ActionBezier.h"
#include "visual/ActionBob.h"
#include "visual/ActionColorLoop.h"
#include "visual/ActionJump.h"
#include "visual/ActionMove.h"
#include "visual/ActionRotation.h"
#include "visual/ActionScaleLoop.h"
#include "visual/ActionShake.h"
#include "visual/AdaptBgImage.h"
#include "visual/AdaptCanvas.h"
#include "visual/AdaptSafeArea.h"
#include "visual/DebugLog.h"
#include "visual/FpsShow.h"
#include "visual/LinkImageText.h"
#include "visual/NoDrawingRayCast.h"
#include "visual/OrnHoleImage.h"
#include "visual/OrnHoleMask.h"
#include "visual/PrefabLightmapData.h"
#include "visual/PressScale.h"
#include "visual/RapidBlurEffect.h"
#include "visual/RoadTheme.h"
#include "visual/RoadsideProps.h"
#include "visual/ShadowObject.h"
#include "visual/ShadowProjector.h"
#include "visual/TextPic.h"
#include "visual/WaterConfig.h"
#include "visual/colorChange.h"
#include "visual/destroyMe.h"
#include "visual/particleColorChanger.h"

// The string is separate from the template argument, so the compiler does not notice if the two
// drift apart. Here each name repeats its class's spelling exactly, and renaming a class means
// deciding about its string too.
void RegisterVisualComponents() {
    ComponentRegistry::Register<RapidBlurEffect>("RapidBlurEffect");
    ComponentRegistry::Register<ActionBob>("ActionBob");
    // This and ShadowProjector work as a pair: the first announces its object, the second gathers
    // the casters and draws their shadow.
    ComponentRegistry::Register<ShadowObject>("ShadowObject");
    ComponentRegistry::Register<ShadowProjector>("ShadowProjector");
    ComponentRegistry::Register<DebugLog>("DebugLog");
    ComponentRegistry::Register<FpsShow>("FpsShow");
    ComponentRegistry::Register<PressScale>("PressScale");
    ComponentRegistry::Register<RoadTheme>("RoadTheme");
    ComponentRegistry::Register<RoadsideProps>("RoadsideProps");
    ComponentRegistry::Register<NoDrawingRayCast>("NoDrawingRayCast");
    ComponentRegistry::Register<OrnHoleImage>("OrnHoleImage");
    ComponentRegistry::Register<OrnHoleMask>("OrnHoleMask");
    ComponentRegistry::Register<WaterConfig>("WaterConfig");
    ComponentRegistry::Register<PrefabLightmapData>("PrefabLightmapData");
    // Registered as its own type; its base, InlinePictureText, gets no entry in this function.
    ComponentRegistry::Register<TextPic>("TextPic");
    ComponentRegistry::Register<LinkImageText>("LinkImageText");
    ComponentRegistry::Register<ActionBezier>("ActionBezier");
    ComponentRegistry::Register<ActionMove>("ActionMove");
    ComponentRegistry::Register<ActionJump>("ActionJump");
    ComponentRegistry::Register<ActionColorLoop>("ActionColorLoop");
    ComponentRegistry::Register<ActionRotation>("ActionRotation");
    ComponentRegistry::Register<ActionScaleLoop>("ActionScaleLoop");
    ComponentRegistry::Register<ActionShake>("ActionShake");
    // The lower-case first letters here and in the next two entries match the class names, so keep
    // the case.
    ComponentRegistry::Register<destroyMe>("destroyMe");
    // The entries a particleColorChanger refers to are components themselves, so they need a
    // registration of their own beside it.
    ComponentRegistry::Register<colorChange>("colorChange");
    ComponentRegistry::Register<particleColorChanger>("particleColorChanger");
    ComponentRegistry::Register<AdaptCanvas>("AdaptCanvas");
    ComponentRegistry::Register<AdaptBgImage>("AdaptBgImage");
    ComponentRegistry::Register<AdaptSafeArea>("AdaptSafeArea");
}
