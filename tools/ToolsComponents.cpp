/*
 * Registers four component types under strings equal to their class names; renaming a class leaves
 * its string, and so its registered name, unchanged.
 */
#include "tools/ToolsComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "tools/MapLineConfig.h"
#include "tools/TestMeshViewer.h"
#include "tools/editor/EditorPlaytest.h"
#include "tools/editor/LevelEditor.h"

void RegisterToolsComponents() {
    ComponentRegistry::Register<MapLineConfig>("MapLineConfig");
    ComponentRegistry::Register<TestMeshViewer>("TestMeshViewer");
    ComponentRegistry::Register<LevelEditor>("LevelEditor");
    ComponentRegistry::Register<EditorPlaytest>("EditorPlaytest");
}
