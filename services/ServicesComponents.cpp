/*
 * Registers the services' component classes with the ComponentRegistry, pairing each type with a
 * string name, so that they can be found by name. It keeps no state and creates no component
 * itself.
 */
#include "services/ServicesComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "services/HouseBannerUI.h"
#include "services/HouseInterstitialUI.h"
#include "services/LeaderboardUICon.h"
#include "services/OrnAdmob.h"
#include "services/OrnAnalysis.h"
#include "services/OrnGameCenter.h"
#include "services/OrnRecords.h"
#include "services/PelNative.h"
#include "services/PlayerNameField.h"
#include "services/RaceRecordButton.h"
#include "services/RecordsServerField.h"
#include "services/ServiceSwitch.h"
#include "services/ToastUI.h"
#include "services/WorldBoardUICon.h"
#include "services/WorldRecordTag.h"

// A new service component needs its header included above and a line here. Each string is spelled
// exactly like its class. The compiler does not compare the two, so a misspelt name builds without
// complaint, and renaming a class leaves its string as it was.
void RegisterServicesComponents() {
    ComponentRegistry::Register<OrnAdmob>("OrnAdmob");
    ComponentRegistry::Register<OrnGameCenter>("OrnGameCenter");
    ComponentRegistry::Register<OrnAnalysis>("OrnAnalysis");
    ComponentRegistry::Register<OrnRecords>("OrnRecords");
    ComponentRegistry::Register<WorldBoardUICon>("WorldBoardUICon");
    ComponentRegistry::Register<WorldRecordTag>("WorldRecordTag");
    ComponentRegistry::Register<RaceRecordButton>("RaceRecordButton");
    ComponentRegistry::Register<RecordsServerField>("RecordsServerField");
    ComponentRegistry::Register<PelNative>("PelNative");
    ComponentRegistry::Register<HouseBannerUI>("HouseBannerUI");
    ComponentRegistry::Register<HouseInterstitialUI>("HouseInterstitialUI");
    ComponentRegistry::Register<ToastUI>("ToastUI");
    ComponentRegistry::Register<LeaderboardUICon>("LeaderboardUICon");
    ComponentRegistry::Register<PlayerNameField>("PlayerNameField");
    ComponentRegistry::Register<ServiceSwitch>("ServiceSwitch");
}
