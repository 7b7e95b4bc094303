/*
 * Registers the menus' component classes by name with the component registry, in one function for
 * start-up code to call.
 */
#include "menus/MenusComponents.h"

#include "menus/BigLevelCon.h"
#include "menus/BigLevelItem.h"
#include "menus/CarContent.h"
#include "menus/CarItem.h"
#include "menus/CarShowcase.h"
#include "menus/CarUICon.h"
#include "menus/CarUIDot.h"
#include "menus/CarUILight.h"
#include "menus/HelpUICon.h"
#include "menus/LevelUICon.h"
#include "menus/MainCon.h"
#include "menus/OwnLevelImporter.h"
#include "menus/QuitPrompt.h"
#include "menus/SetUICon.h"
#include "menus/SmallLevelCon.h"
#include "menus/SmallLevelItem.h"
#include "platform/core/ComponentRegistry.h"

// Each class is registered under a string equal to its own name. The string is a literal apart
// from the template argument, so renaming a class leaves the registered name as it was, and
// whatever looks the component up by that name has to be kept in step with the string rather than
// the class.
void RegisterMenusComponents() {
    ComponentRegistry::Register<MainCon>("MainCon");
    ComponentRegistry::Register<SetUICon>("SetUICon");
    ComponentRegistry::Register<HelpUICon>("HelpUICon");
    ComponentRegistry::Register<LevelUICon>("LevelUICon");
    ComponentRegistry::Register<BigLevelCon>("BigLevelCon");
    ComponentRegistry::Register<BigLevelItem>("BigLevelItem");
    ComponentRegistry::Register<SmallLevelCon>("SmallLevelCon");
    ComponentRegistry::Register<SmallLevelItem>("SmallLevelItem");
    ComponentRegistry::Register<OwnLevelImporter>("OwnLevelImporter");
    ComponentRegistry::Register<CarContent>("CarContent");
    ComponentRegistry::Register<CarItem>("CarItem");
    ComponentRegistry::Register<CarUIDot>("CarUIDot");
    ComponentRegistry::Register<CarUICon>("CarUICon");
    ComponentRegistry::Register<CarUILight>("CarUILight");
    ComponentRegistry::Register<CarShowcase>("CarShowcase");
    ComponentRegistry::Register<QuitPrompt>("QuitPrompt");
}
