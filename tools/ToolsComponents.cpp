#include "tools/ToolsComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "tools/MapLineConfig.h"
#include "tools/TestMeshViewer.h"

void RegisterToolsComponents() {
    ComponentRegistry::Register<MapLineConfig>("MapLineConfig");
    ComponentRegistry::Register<TestMeshViewer>("TestMeshViewer");
}
