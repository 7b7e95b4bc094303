#include "services/ServicesComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "services/OrnAdmob.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/PelNative.h"

void RegisterServicesComponents() {
    ComponentRegistry::Register<OrnAdmob>("OrnAdmob");
    ComponentRegistry::Register<OrnGameCenter>("OrnGameCenter");
    ComponentRegistry::Register<OrnAnalysis>("OrnAnalysis");
    ComponentRegistry::Register<PelNative>("PelNative");
}
