#include "platform/render/LightmapSettings.h"

#include "platform/core/Engine.h"
#include "platform/core/StaticReset.h"
#include "platform/render/Texture2D.h"

namespace {
struct State {
    std::vector<LightmapData> maps;
    const Scene* scene = nullptr; // the scene the maps belong to
};
State& S() {
    static State s;
    return s;
}
[[maybe_unused]] const bool g_reset = (StaticReset::Register([] { S() = State{}; }), true);

const Scene* ActiveScene() {
    const Engine* e = Engine::Current();
    return e ? e->activeScene() : nullptr;
}
} // namespace

const std::vector<LightmapData>& LightmapSettings::lightmaps() {
    // Lightmaps die with their scene: the next scene starts without any.
    if (S().scene != ActiveScene()) {
        S().maps.clear();
        S().scene = ActiveScene();
    }
    return S().maps;
}

void LightmapSettings::SetLightmaps(std::vector<LightmapData> maps) {
    S().maps = std::move(maps);
    S().scene = ActiveScene();
}
