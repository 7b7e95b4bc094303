#include "visual/VisualComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "visual/AutoDestroy.h"
#include "visual/DebugLog.h"
#include "visual/FpsShow.h"
#include "visual/PressScale.h"
#include "visual/RapidBlurEffect.h"
#include "visual/ShadowObject.h"
#include "visual/ShadowProjector.h"
#include "visual/Spin.h"

void RegisterVisualComponents() {
    ComponentRegistry::Register<RapidBlurEffect>("RapidBlurEffect");
    ComponentRegistry::Register<AutoDestroy>("AutoDestroy");
    ComponentRegistry::Register<Spin>("Spin");
    ComponentRegistry::Register<ShadowObject>("ShadowObject");
    ComponentRegistry::Register<ShadowProjector>("ShadowProjector");
    ComponentRegistry::Register<DebugLog>("DebugLog");
    ComponentRegistry::Register<FpsShow>("FpsShow");
    ComponentRegistry::Register<PressScale>("PressScale");
}
