// The race, measured offscreen at 1280x720 on whatever GL the machine has: CPU time of one
// whole frame of the green race scene (logic, physics, draw submission), without and with the
// HUD drawn, and start-up to the first rendered race frame next to a bare SDL window with a GL
// context made in this process. GHOSTRIDGE_BENCH_ASSETS=DIR races another assets folder (an older
// checkout's, to compare its art with today's on the same code).

#include "foundation/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/ImageFile.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UIRenderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The game's engine with the race of level 1-1 loaded; null where GL cannot start.
std::unique_ptr<Engine> StartRace(RenderModule*& render, bool drawHud = false) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    if (const char* other = std::getenv("GHOSTRIDGE_BENCH_ASSETS"); other && *other)
        o.assetsPath = other;
    o.openLogFile = false;
    auto engine = std::make_unique<Engine>(o);
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = 1280;
    wo.height = 720;
    std::string error;
    auto device = GLDevice::Create(wo, error);
    if (!device)
        return nullptr;
    auto module = std::make_unique<RenderModule>(std::move(device));
    render = module.get();
    engine->AddModule(std::make_unique<InputModule>());
    auto uiModule = std::make_unique<UIModule>();
    UIModule* ui = uiModule.get();
    engine->AddModule(std::move(uiModule));
    engine->AddModule(std::make_unique<PhysicsModule>());
    engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
    if (drawHud) {
        // As the game does: the canvases drawn through the renderer's overlay.
        auto uiRenderer = std::make_shared<UIRenderer>(*module);
        module->AddOverlay([ui, uiRenderer] { uiRenderer->Draw(ui->drawList()); });
    }
    engine->AddModule(std::move(module));
    RecordingAnalytics::InstallNew();
    RecordingGameServices::InstallNew();
    RecordingOsBridge::InstallNew();
    GameData& d = GameData::Instance();
    d.battleBigLv = 1;
    d.battleSmallLv = 1;
    d.SetBattleCar(6);
    engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(1));
    return engine;
}

// One frame of the race while driving, in CPU time of the game's thread: logic, physics and draw
// submission. llvmpipe rasterises on worker threads; their share is the process counter.
void BM_RaceFrame(benchmark::State& state) {
    RenderModule* render = nullptr;
    auto engine = StartRace(render, state.range(0) != 0);
    if (!engine) {
        state.SkipWithError("no GL context");
        return;
    }
    engine->RunFrames(30);
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(30);
    double process = 0;
    for (auto _ : state) {
        const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double p0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        engine->Frame(1.0 / 60.0);
        state.SetIterationTime(CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0);
        process += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
    }
    state.counters["process_cpu_ms"] = process / static_cast<double>(state.iterations()) * 1e3;
    state.counters["draws"] = render->lastFrameStats().drawCalls;
    state.counters["cameras"] = render->lastFrameStats().cameras;
}
// Arg 0: the world only; 1: with the HUD drawn, as the game draws it.
BENCHMARK(BM_RaceFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// Start-up to the first rendered race frame (engine, window, context, shaders, scene, frame,
// read-back), timed against a bare SDL window with a GL 3.3 context cleared and read once.
double StartupSeconds() {
    const auto t0 = std::chrono::steady_clock::now();
    RenderModule* render = nullptr;
    auto engine = StartRace(render);
    if (!engine)
        return -1;
    engine->Frame(1.0 / 60.0);
    ImageRGBA image;
    render->ReadScreen(image);
    benchmark::DoNotOptimize(image.pixels.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double BareSdlSeconds() {
    const auto t0 = std::chrono::steady_clock::now();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return -1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    if (ctx) {
        glClearColor(0.2f, 0.4f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
        SDL_GL_DeleteContext(ctx);
    }
    if (w)
        SDL_DestroyWindow(w);
    SDL_Quit();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return ctx ? s : -1;
}

void BM_StartupToFirstRaceFrame(benchmark::State& state) {
    double ours = 0, bare = 0;
    int n = 0;
    for (auto _ : state) {
        const double b = BareSdlSeconds();
        const double o = StartupSeconds();
        if (b < 0 || o < 0) {
            state.SkipWithError("no GL context");
            return;
        }
        state.SetIterationTime(o);
        bare += b;
        ours += o;
        ++n;
    }
    state.counters["bare_sdl_gl_ms"] = bare / n * 1e3;
    state.counters["race_ms"] = ours / n * 1e3;
    state.counters["ratio"] = ours / bare; // goal: 2 or less
}
BENCHMARK(BM_StartupToFirstRaceFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
