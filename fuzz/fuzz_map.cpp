// Level maps, car templates and scenes are content files anyone can edit: whatever the bytes,
// reading them as a template with every game component known, placing the copy in a race-ready
// world with physics, stepping it and taking it down again must not crash; nor may the map
// checks that a map brought in by a player (--play, a drop) goes through first. Seeded with the
// shipped maps.
#include "app/components/GameComponents.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/physics/PhysicsModule.h"
#include "race/MapChecks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Debug::SetEchoToStderr(false);
        RegisterAllComponents();
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto tpl = Template::Parse(text, "MapObject/Map/Fuzz.json");
    if (!tpl) {
        (void)MapChecks::CheckText(std::string(text), "Fuzz.json"); // says why, building nothing
        return 0;
    }
    EngineOptions options;
    options.assetsPath = GHOSTRIDGE_SOURCE_ASSETS; // nested templates (stars, finish) resolve
    options.openLogFile = false;
    Engine engine(options);
    engine.AddModule(std::make_unique<PhysicsModule>());
    (void)MapChecks::CheckText(std::string(text), "Fuzz.json");
    if (GameObject* go = Instantiate(tpl)) {
        engine.RunFrames(2);
        Destroy(go);
        engine.RunFrames(1);
    }
    BuildScene(*tpl, *engine.activeScene());
    engine.RunFrames(1);
    Debug::ClearLines();
    return 0;
}
