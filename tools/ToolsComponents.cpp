#include "tools/ToolsComponents.h"

#include "platform/core/ComponentRegistry.h"

void RegisterToolsComponents() {}
