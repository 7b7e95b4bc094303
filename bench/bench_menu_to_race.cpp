// From the click on a level in the menu to the first rendered frame of its race, through the
// clearing scene, offscreen at 1280x720 with the real renderer and UI: the whole change, the
// longest single frame in it (the clearing scene must keep animating) and the frames it took,
// beside loading the same race scene directly. Background loads run on the loader thread as in
// an interactive game (the frames do not wait for them).

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/PrefKeys.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UIRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

struct Game {
    std::unique_ptr<Engine> engine;
    UIModule* ui = nullptr;
    std::shared_ptr<UIRenderer> uiRenderer;
};

// The game's engine, modules and UI drawing as the app wires them; null engine where GL cannot start.
Game Start() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.dataPath = (std::filesystem::temp_directory_path() / "ghostridge-bench-menu").string();
    std::filesystem::remove_all(o.dataPath);
    o.openLogFile = false;
    o.waitForBackgroundLoads = false;
    Game g;
    g.engine = std::make_unique<Engine>(o);
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = 1280;
    wo.height = 720;
    std::string error;
    auto device = GLDevice::Create(wo, error);
    if (!device) {
        g.engine.reset();
        return g;
    }
    auto render = std::make_unique<RenderModule>(std::move(device));
    auto ui = std::make_unique<UIModule>();
    g.ui = ui.get();
    g.engine->AddModule(std::make_unique<InputModule>());
    g.engine->AddModule(std::move(ui));
    g.engine->AddModule(std::make_unique<PhysicsModule>());
    g.engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
    g.uiRenderer = std::make_shared<UIRenderer>(*render);
    UIModule* uiModule = g.ui;
    auto uiRenderer = g.uiRenderer;
    render->AddOverlay([uiModule, uiRenderer] { uiRenderer->Draw(uiModule->drawList()); });
    g.engine->AddModule(std::move(render));
    RecordingAnalytics::InstallNew();
    RecordingGameServices::InstallNew();
    RecordingOsBridge::InstallNew();
    GameData::Instance();
    PlayerPrefs::SetInt(PrefKeys::ShowHelp, 1); // the help was seen: the click starts the race
    return g;
}

bool InScene(const char* name) {
    Scene* s = SceneManager::GetActiveScene();
    return s && s->name() == name;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// GHOSTRIDGE_BENCH_FRAMES=1: each frame after the click with where its time went, and for frames
// over 5 ms the components whose Start took more than half a millisecond, summed by type.
struct FrameReport {
    bool on = std::getenv("GHOSTRIDGE_BENCH_FRAMES") != nullptr;
    std::map<std::string, std::pair<int, double>> starts;

    void Attach(Engine& engine) {
        engine.SetFrameTiming(on);
        if (on)
            engine.SetStartTimer([this](const Component& c, double ms) {
                auto& [n, total] = starts[c.typeName()];
                ++n, total += ms;
            });
    }
    void Print(int n, const Game& g, double ms, double finishMs) {
        if (!on)
            return;
        const Engine::FrameTimes& t = g.engine->lastFrameTimes();
        const RenderModule::Stats& r = g.engine->FindModule<RenderModule>()->lastFrameStats();
        std::fprintf(stderr,
                     "frame %d %s %.1f ms: begin %.1f fixed %.1f starts %.1f update %.1f draw %.1f (cameras "
                     "%.1f overlays %.1f present %.1f; %d programs built %.1f ms, %d meshes %.1f ms, %d "
                     "textures %.1f ms uploaded) end %.1f (scene install %.1f) finish %.1f\n",
                     n, SceneManager::GetActiveScene()->name().c_str(), ms, t.begin, t.fixed, t.starts,
                     t.update, t.draw, r.camerasMs, r.overlaysMs, r.presentMs, r.programsBuilt,
                     r.programBuildMs, r.meshUploads, r.meshUploadMs, r.textureUploads, r.textureUploadMs,
                     t.end, t.sceneInstall, finishMs);
        if (ms > 5)
            for (const auto& [type, v] : starts)
                if (v.second > 0.5)
                    std::fprintf(stderr, "    Start %-28s x%-3d %.1f ms\n", type.c_str(), v.first, v.second);
        starts.clear();
    }
};

void BM_LevelClickToFirstRaceFrame(benchmark::State& state) {
    Game g = Start();
    if (!g.engine) {
        state.SkipWithError("no GL context offscreen");
        return;
    }
    // Each frame is finished before the next: llvmpipe draws a frame's triangles on its own threads
    // after the draw calls return, and unfinished, that work lands in whichever later frame first
    // waits for it (a window's present waits for it every frame).
    RenderModule* render = g.engine->FindModule<RenderModule>();
    double worstFrame = 0, frames = 0;
    FrameReport report;
    report.Attach(*g.engine);
    for (auto _ : state) {
        g.engine->LoadSceneNow(OrnGameConfig::S_Main);
        for (int i = 0; i < 10; ++i) {
            const auto f0 = Clock::now();
            g.engine->Frame(1.0 / 60); // the menu settled, its car models drawn
            render->Finish();
            if (std::getenv("GHOSTRIDGE_BENCH_FRAMES"))
                std::fprintf(stderr, "menu frame %d %.1f ms\n", i, Ms(Clock::now() - f0));
        }
        report.starts.clear();
        g.ui->ClickPath("CarUI/Body/Action/Play");
        g.ui->ClickPath("LevelUI/BigLevel/Items/Chapter1");
        g.engine->Frame(1.0 / 60);
        render->Finish();
        const auto t0 = Clock::now();
        g.ui->ClickPath("LevelUI/SmallLevel/Items/Level1");
        int n = 0;
        double worst = 0;
        // Until one whole frame of the race has been drawn.
        bool raceDrawn = false;
        while (!raceDrawn && n < 2000) {
            const bool racing = InScene("Game1");
            const auto f0 = Clock::now();
            g.engine->Frame(1.0 / 60);
            const auto f1 = Clock::now();
            render->Finish();
            const double ms = Ms(Clock::now() - f0);
            worst = std::max(worst, ms);
            report.Print(n, g, ms, Ms(Clock::now() - f1));
            ++n;
            raceDrawn = racing;
        }
        if (!raceDrawn) {
            state.SkipWithError("the clicks did not start the race: have the menu's button paths changed?");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        worstFrame = std::max(worstFrame, worst);
        frames += n;
    }
    state.counters["worst_frame_ms"] = worstFrame;
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelClickToFirstRaceFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RaceSceneLoadedDirectly(benchmark::State& state) {
    Game g = Start();
    if (!g.engine) {
        state.SkipWithError("no GL context offscreen");
        return;
    }
    for (auto _ : state) {
        g.engine->LoadSceneNow(OrnGameConfig::S_Main);
        g.engine->Frame(1.0 / 60);
        const auto t0 = Clock::now();
        g.engine->LoadSceneNow(OrnGameConfig::S_Game1);
        g.engine->Frame(1.0 / 60);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_RaceSceneLoadedDirectly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
