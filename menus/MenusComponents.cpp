#include "menus/MenusComponents.h"

#include "menus/LevelPicker.h"
#include "menus/MainCon.h"
#include "platform/core/ComponentRegistry.h"

void RegisterMenusComponents() {
    ComponentRegistry::Register<MainCon>("MainCon");
    ComponentRegistry::Register<LevelPicker>("LevelPicker");
}
