// The level editor's frame, offscreen at 1280x720 with the real renderer and its panels: level 1-3
// framed whole, as it opens, then the same view with the mesh inspector (TestMeshViewer) on every
// track piece, which marks each vertex of the road with a sphere. Wall time of a whole frame
// (logic, the editor's panels, drawing, waited for with glFinish) and the frame rate of each, and
// the time closing takes (the engine and its window torn down). Pin it to four cores
// (taskset -c 0-3) to compare with the figures in docs/editor.md.

#include "app/components/GameComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Gizmos.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/UIModule.h"
#include "race/DrawCube.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/LevelEditor.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

std::unique_ptr<Engine> StartEditor() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.dataPath = (std::filesystem::temp_directory_path() / "ghostridge-bench-editor").string();
    std::filesystem::remove_all(o.dataPath);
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
    engine->AddModule(std::make_unique<InputModule>());
    engine->AddModule(std::make_unique<UIModule>());
    engine->AddModule(std::make_unique<PhysicsModule>());
    engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
    engine->AddModule(std::make_unique<RenderModule>(std::move(device)));
    RecordingAnalytics::InstallNew();
    RecordingGameServices::InstallNew();
    RecordingOsBridge::InstallNew();
    Screen::SetSize(1280, 720);
    EditorSession::Open("1-3");
    if (!engine->LoadSceneNow(EditorSession::SceneIndex()))
        return nullptr;
    engine->RunFrames(5); // the first frames build the programs and the GUI's font
    return engine;
}

void BM_EditorFrame(benchmark::State& state) {
    const bool inspector = state.range(0) != 0;
    std::unique_ptr<Engine> engine = StartEditor();
    LevelEditor* editor = engine ? LevelEditor::Instance() : nullptr;
    if (!editor) {
        state.SkipWithError("no GL context offscreen, or the editor did not open");
        return;
    }
    if (inspector) {
        std::vector<std::string> pieces;
        for (auto [go, depth] : editor->MapObjects())
            if (go->GetComponent<DrawCube>())
                pieces.push_back(go->name());
        for (const std::string& name : pieces)
            for (auto [go, depth] : editor->MapObjects())
                if (go->name() == name) {
                    editor->AddComponentTo(*go, "TestMeshViewer");
                    break;
                }
    }
    editor->FrameAll();
    engine->RunFrames(3);
    size_t markers = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine->Frame(1.0 / 60);
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        markers = 0;
        for (auto [go, depth] : editor->MapObjects())
            if (go->GetComponent("TestMeshViewer"))
                if (const auto* cube = go->GetComponent<DrawCube>())
                    markers += cube->allQuads.size() * 4;
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["markers"] = static_cast<double>(markers);
    // Closing: the engine, the scene with the map and the GL context torn down.
    const auto t0 = Clock::now();
    engine.reset();
    state.counters["close_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}
BENCHMARK(BM_EditorFrame)
    ->ArgName("inspector")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
} // namespace

BENCHMARK_MAIN();
