#include "visual/VisualComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "visual/ActionBezier.h"
#include "visual/ActionColorLoop.h"
#include "visual/ActionJump.h"
#include "visual/ActionMove.h"
#include "visual/ActionRotation.h"
#include "visual/ActionScaleLoop.h"
#include "visual/ActionShake.h"
#include "visual/AdaptBgImage.h"
#include "visual/AdaptCanvas.h"
#include "visual/AdaptSafeArea.h"
#include "visual/AutoDestroy.h"
#include "visual/DebugLog.h"
#include "visual/FpsShow.h"
#include "visual/PressScale.h"
#include "visual/RapidBlurEffect.h"
#include "visual/ShadowObject.h"
#include "visual/ShadowProjector.h"
#include "visual/Spin.h"
#include "visual/colorChange.h"
#include "visual/destroyMe.h"
#include "visual/particleColorChanger.h"

void RegisterVisualComponents() {
    ComponentRegistry::Register<RapidBlurEffect>("RapidBlurEffect");
    ComponentRegistry::Register<AutoDestroy>("AutoDestroy");
    ComponentRegistry::Register<Spin>("Spin");
    ComponentRegistry::Register<ShadowObject>("ShadowObject");
    ComponentRegistry::Register<ShadowProjector>("ShadowProjector");
    ComponentRegistry::Register<DebugLog>("DebugLog");
    ComponentRegistry::Register<FpsShow>("FpsShow");
    ComponentRegistry::Register<PressScale>("PressScale");
    ComponentRegistry::Register<ActionBezier>("ActionBezier");
    ComponentRegistry::Register<ActionMove>("ActionMove");
    ComponentRegistry::Register<ActionJump>("ActionJump");
    ComponentRegistry::Register<ActionColorLoop>("ActionColorLoop");
    ComponentRegistry::Register<ActionRotation>("ActionRotation");
    ComponentRegistry::Register<ActionScaleLoop>("ActionScaleLoop");
    ComponentRegistry::Register<ActionShake>("ActionShake");
    ComponentRegistry::Register<destroyMe>("destroyMe");
    ComponentRegistry::Register<colorChange>("colorChange");
    ComponentRegistry::Register<particleColorChanger>("particleColorChanger");
    ComponentRegistry::Register<AdaptCanvas>("AdaptCanvas");
    ComponentRegistry::Register<AdaptBgImage>("AdaptBgImage");
    ComponentRegistry::Register<AdaptSafeArea>("AdaptSafeArea");
}
