/*
 * Gathers the registration calls of the engine and game modules behind two entry points.
 * RegisterAllComponents ends by calling RegisterGameComponents, so a program that calls it must
 * not call the other as well, or the game's list and the mesh loader registration would run twice.
 */
#include "app/components/GameComponents.h"

#include "foundation/FoundationComponents.h"
#include "menus/MenusComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/MeshLoader.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UIComponents.h"
#include "race/RaceComponents.h"
#include "screens/ScreensComponents.h"
#include "services/ServicesComponents.h"
#include "tools/ToolsComponents.h"
#include "visual/VisualComponents.h"

void RegisterGameComponents() {
    MeshLoader::RegisterLoader();
    RegisterFoundationComponents();
    RegisterServicesComponents();
    RegisterRaceComponents();
    RegisterScreensComponents();
    RegisterVisualComponents();
    RegisterMenusComponents();
    RegisterToolsComponents();
}

void RegisterAllComponents() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterUIComponents();
    RegisterGameComponents();
}
