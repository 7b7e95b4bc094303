// Renderer costs, offscreen on whatever GL the machine has (Mesa's llvmpipe on CI): one frame of
// a simple lit scene at 1280x720, and start-up to the first finished frame.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"

#include <benchmark/benchmark.h>

#include <filesystem>

#include <cstdlib>
#include <memory>

namespace {
RenderModule* AddRenderer(Engine& engine, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = width;
    wo.height = height;
    std::string error;
    auto device = GLDevice::Create(wo, error);
    if (!device)
        return nullptr;
    auto module = std::make_unique<RenderModule>(std::move(device));
    RenderModule* r = module.get();
    engine.AddModule(std::move(module));
    return r;
}

// A camera, a sun, a ground slab and cubes rows deep, with sky and fog.
void BuildScene(int cubes) {
    Engine::Current()->activeScene()->SetSettingsJson(
        R"({"render": {"ambient": "#404850", "sky": {"top": "#3070c0", "bottom": "#d0e8ff"},
            "fog": {"color": "#d0e8ff", "start": 10, "end": 60}}})");
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 3, -8});
    cam->transform()->SetEulerAngles({15, 0, 0});
    cam->AddComponent<Camera>();
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, -30, 0});
    auto mesh = PrimitiveMesh::Cube();
    auto lit = std::make_shared<Material>("Lit");
    lit->color = Color(0.9f, 0.5f, 0.2f);
    for (int i = 0; i < cubes; ++i) {
        GameObject* go = GameObject::Create("Cube");
        go->transform()->SetPosition({-4.0f + (i % 5) * 2.0f, 0, (i / 5) * 2.0f});
        go->AddComponent<MeshFilter>()->mesh = mesh;
        go->AddComponent<MeshRenderer>()->SetMaterial(lit);
    }
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.6f, 20});
    ground->transform()->SetLocalScale({30, 0.2f, 60});
    ground->AddComponent<MeshFilter>()->mesh = mesh;
    auto green = std::make_shared<Material>("Lit");
    green->color = Color(0.4f, 0.7f, 0.3f);
    ground->AddComponent<MeshRenderer>()->SetMaterial(green);
}

void BM_RenderFrame(benchmark::State& state) {
    Engine engine;
    RegisterRenderComponents();
    RenderModule* render = AddRenderer(engine, 1280, 720);
    if (!render) {
        state.SkipWithError("no GL context");
        return;
    }
    BuildScene(static_cast<int>(state.range(0)));
    engine.RunFrames(10);
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
    state.counters["draws"] = render->lastFrameStats().drawCalls;
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Engine, window, context, shaders, scene, one frame, read back: what a player waits for.
void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Engine engine;
        RegisterRenderComponents();
        RenderModule* render = AddRenderer(engine, 1280, 720);
        if (!render) {
            state.SkipWithError("no GL context");
            return;
        }
        BuildScene(50);
        engine.Frame(1.0 / 60.0);
        ImageRGBA image;
        render->ReadScreen(image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The default font's distance-field atlas, baked on N threads (0: one a core, at most 8), which
// the first frame with text waits for.
void BM_FontBake(benchmark::State& state) {
    const std::string path = Font::FindSystemFont("DejaVuSans.ttf");
    if (path.empty()) {
        state.SkipWithError("DejaVuSans.ttf is not installed");
        return;
    }
    Font::SetBakeThreads(static_cast<unsigned>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Font::LoadFile(path));
    Font::SetBakeThreads(0);
}
BENCHMARK(BM_FontBake)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same font with its atlas taken from the cache a bake left (a second start): the file read
// and checked, its metrics and kerning from FreeType, the atlas's 1 MiB read back and checksummed.
void BM_FontFromCache(benchmark::State& state) {
    const std::string path = Font::FindSystemFont("DejaVuSans.ttf");
    if (path.empty()) {
        state.SkipWithError("DejaVuSans.ttf is not installed");
        return;
    }
    FontBakeOptions options;
    options.cacheFile = (std::filesystem::temp_directory_path() / "ghostridge-bench-font.atlas").string();
    Font::LoadFile(path, nullptr, options);
    for (auto _ : state) {
        const auto font = Font::LoadFile(path, nullptr, options);
        if (!font || !font->atlasFromCache()) {
            state.SkipWithError("the cached atlas was not taken");
            break;
        }
    }
    std::filesystem::remove(options.cacheFile);
}
BENCHMARK(BM_FontFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
