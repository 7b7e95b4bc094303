/*
 * Enters the foundation layer's component types in the registry, each under its class name as a
 * string, which is how templates and scenes refer to it.
 */
#include "foundation/FoundationComponents.h"

#include "foundation/ClearSceneData.h"
#include "foundation/LocalizedText.h"
#include "foundation/OrnAudioManager.h"
#include "foundation/OrnGlobal.h"
#include "platform/core/ComponentRegistry.h"

void RegisterFoundationComponents() {
    ComponentRegistry::Register<ClearSceneData>("ClearSceneData");
    ComponentRegistry::Register<OrnGlobal>("OrnGlobal");
    ComponentRegistry::Register<OrnAudioManager>("OrnAudioManager");
    ComponentRegistry::Register<LocalizedText>("LocalizedText");
}
