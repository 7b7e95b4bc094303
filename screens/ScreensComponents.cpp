/*
 * Ties the component types of the screens to the names they are registered under, in one function
 * that keeps no state of its own.
 */
#include "screens/ScreensComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "screens/BattleUICon.h"
#include "screens/ButtonAction.h"
#include "screens/CarUIIngameCon.h"
#include "screens/FailureUICon.h"
#include "screens/FirstRaceHint.h"
#include "screens/GameOverUICon.h"
#include "screens/GapPlot.h"
#include "screens/InputHint.h"
#include "screens/PauseUICon.h"
#include "screens/RecommendUI.h"

// The type and its string are linked only by these lines, so renaming a class leaves its
// registered name as it was until the string is changed too.
void RegisterScreensComponents() {
    ComponentRegistry::Register<BattleUICon>("BattleUICon");
    ComponentRegistry::Register<RecommendUI>("RecommendUI");
    ComponentRegistry::Register<FirstRaceHint>("FirstRaceHint");
    ComponentRegistry::Register<ButtonAction>("ButtonAction");
    ComponentRegistry::Register<GameOverUICon>("GameOverUICon");
    ComponentRegistry::Register<GapPlot>("GapPlot");
    ComponentRegistry::Register<FailureUICon>("FailureUICon");
    ComponentRegistry::Register<PauseUICon>("PauseUICon");
    ComponentRegistry::Register<CarUIIngameCon>("CarUIIngameCon");
    ComponentRegistry::Register<InputHint>("InputHint");
}
