// The race, measured offscreen at 1280x720 on whatever GL the machine has, the HUD drawn over it
// as in the game: CPU time of one whole frame of the green race scene (logic, physics, draw
// submission; also without the HUD, for comparison), the wall time of a frame with and without
// post-processing side by side, and start-up to the first race frame next to a bare SDL window
// with a GL context, both started as new processes. GHOSTRIDGE_BENCH_ASSETS=DIR races another assets
// folder (an older checkout's, to compare its art with today's on the same code).

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageFile.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Shader.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/GameServices.h"
#include "platform/services/OsBridge.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UIRenderer.h"
#include "visual/FrameTimeHistory.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The game's engine with the race of level 1-1 loaded; null where GL cannot start.
std::unique_ptr<Engine> StartRace(RenderModule*& render, bool drawHud = true) {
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
    // The UI as the game sets it up: canvases by their camera's depth, drawn over the frame.
    auto uiModule = std::make_unique<UIModule>();
    UIModule* ui = uiModule.get();
    ui->SetCameraOrder([](const Component& c) {
        const auto* camera = dynamic_cast<const Camera*>(&c);
        return camera ? camera->depth : 0.0f;
    });
    engine->AddModule(std::make_unique<InputModule>());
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
    std::vector<double> wall;
    wall.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double p0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto w0 = std::chrono::steady_clock::now();
        engine->Frame(1.0 / 60.0);
        state.SetIterationTime(CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count());
        process += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
    }
    state.counters["process_cpu_ms"] = process / static_cast<double>(state.iterations()) * 1e3;
    // The frame as the player waits for it, rasteriser threads included: its median.
    std::sort(wall.begin(), wall.end());
    state.counters["wall_median_ms"] = wall.empty() ? 0 : wall[wall.size() / 2];
    state.counters["draws"] = render->lastFrameStats().drawCalls;
    state.counters["cameras"] = render->lastFrameStats().cameras;
}
// Arg 0: the world only; 1: with the HUD drawn, as the game draws it.
BENCHMARK(BM_RaceFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// Wall time of a race frame with the race camera's post-processing on and off, in turns over
// the same drive (6 rounds of 60 frames each way), the medians side by side. The whole frame:
// with llvmpipe the GPU's work is CPU work on its threads, and the next frame waits for it.
void BM_PostProcessingCost(benchmark::State& state) {
    RenderModule* render = nullptr;
    auto engine = StartRace(render);
    if (!engine) {
        state.SkipWithError("no GL context");
        return;
    }
    PostProcessLayer* post = FindObjectOfType<PostProcessLayer>();
    if (!post) {
        state.SkipWithError("the race camera has no post-processing layer");
        return;
    }
    engine->RunFrames(30);
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(30);
    // Three ways in turns: the layer as the game has it (FXAA and the grade), the layer reduced
    // to a plain copy (the floor of any full-screen pass), and no post-processing at all.
    std::vector<double> times[3];
    for (auto _ : state) {
        for (int round = 0; round < 6; ++round)
            for (int way = 0; way < 3; ++way) {
                post->SetEnabled(way < 2);
                post->antialiasing = post->colorGrading = way == 0;
                engine->Frame(1.0 / 60.0); // the switch settles
                const auto t0 = std::chrono::steady_clock::now();
                for (int i = 0; i < 60; ++i)
                    engine->Frame(1.0 / 60.0);
                render->Finish();
                times[way].push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3 / 60);
            }
        state.SetIterationTime(0);
    }
    post->SetEnabled(true);
    post->antialiasing = post->colorGrading = true;
    double median[3];
    for (int way = 0; way < 3; ++way) {
        std::sort(times[way].begin(), times[way].end());
        median[way] = times[way][times[way].size() / 2];
    }
    state.counters["post_ms"] = median[0];
    state.counters["copy_pass_ms"] = median[1];
    state.counters["no_post_ms"] = median[2];
    state.counters["ratio"] = median[0] / median[2]; // goal: 1.5 or less
    state.counters["spread_post_ms"] = times[0].back() - times[0].front();
    state.counters["draws"] = render->lastFrameStats().drawCalls;
}
BENCHMARK(BM_PostProcessingCost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The meadow's lake: a race frame with it as the game draws it (the depth variant, the background
// camera's depth kept for it), with its plain variant, and without the lake at all, in turns over
// the same drive (6 rounds of 60 frames each way); medians of the wall time and of the game
// thread's CPU time.
void BM_WaterCost(benchmark::State& state) {
    RenderModule* render = nullptr;
    auto engine = StartRace(render);
    if (!engine) {
        state.SkipWithError("no GL context");
        return;
    }
    engine->RunFrames(30);
    GameObject* lake = GameObject::Find("Lake");
    GameObject* bed = GameObject::Find("LakeBed");
    if (!lake || !bed || !Shader::IsKeywordEnabled("DEPTH_ON")) {
        state.SkipWithError("the race scene has no lake, or this GL no depth textures");
        return;
    }
    Input::PressKey(KeyCode::UpArrow);
    engine->RunFrames(30);
    std::vector<double> wall[3], cpu[3];
    int depthTextures = 0;
    for (auto _ : state) {
        for (int round = 0; round < 6; ++round)
            for (int way = 0; way < 3; ++way) {
                lake->SetActive(way < 2);
                bed->SetActive(way < 2);
                if (way == 0) {
                    Shader::EnableKeyword("DEPTH_ON");
                    Shader::DisableKeyword("DEPTH_OFF");
                } else {
                    Shader::EnableKeyword("DEPTH_OFF");
                    Shader::DisableKeyword("DEPTH_ON");
                }
                engine->Frame(1.0 / 60.0); // the switch settles
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                for (int i = 0; i < 60; ++i)
                    engine->Frame(1.0 / 60.0);
                render->Finish();
                cpu[way].push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) * 1e3 / 60);
                wall[way].push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3 / 60);
                if (way == 0)
                    depthTextures = render->lastFrameStats().depthTextures;
            }
        state.SetIterationTime(0);
    }
    Shader::EnableKeyword("DEPTH_ON");
    Shader::DisableKeyword("DEPTH_OFF");
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const char* names[3] = {"depth", "plain", "none"};
    double wallMedian[3];
    for (int way = 0; way < 3; ++way) {
        wallMedian[way] = median(wall[way]);
        state.counters[std::string(names[way]) + "_ms"] = wallMedian[way];
        state.counters[std::string(names[way]) + "_cpu_ms"] = median(cpu[way]);
    }
    state.counters["ratio"] = wallMedian[0] / wallMedian[2];
    state.counters["depth_textures"] = depthTextures;
}
BENCHMARK(BM_WaterCost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Frame pacing: 3000 frames (50 s at 60 Hz) of a scripted race offscreen, full throttle from
// the start (the finish and the results screen after it included), every frame's
// wall time from the end of the one before; median, p99 and worst as the F3 overlay shows them.
void BM_FramePacing(benchmark::State& state) {
    RenderModule* render = nullptr;
    auto engine = StartRace(render);
    if (!engine) {
        state.SkipWithError("no GL context");
        return;
    }
    FrameTimeHistory history(1e9, 3000);
    // The first frame compiles what llvmpipe compiles at a program's first draw; the worst of
    // the others is the hitch a player would feel during the race.
    double worstAfterFirst = 0;
    int worstAfterFirstIndex = -1;
    for (auto _ : state) {
        Input::PressKey(KeyCode::UpArrow);
        auto last = std::chrono::steady_clock::now();
        for (int i = 0; i < 3000; ++i) {
            engine->Frame(1.0 / 60.0);
            render->Finish(); // the frame is done when the picture is
            const auto now = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double>(now - last).count() * 1e3;
            history.Add(std::chrono::duration<double>(now.time_since_epoch()).count(),
                        static_cast<float>(ms));
            if (i > 0 && ms > worstAfterFirst) {
                worstAfterFirst = ms;
                worstAfterFirstIndex = i;
            }
            last = now;
        }
        Input::ReleaseKey(KeyCode::UpArrow);
        state.SetIterationTime(0);
    }
    const FrameTimeHistory::Summary s = history.Summarize();
    state.counters["frames"] = static_cast<double>(s.frames);
    state.counters["median_ms"] = s.median;
    state.counters["p99_ms"] = s.p99;
    state.counters["worst_ms"] = s.worst;
    state.counters["worst_after_first_ms"] = worstAfterFirst;
    state.counters["worst_after_first_at"] = worstAfterFirstIndex;
    state.counters["p99_over_median"] = s.p99 / s.median; // goal: 1.5 or less on an idle machine
    // Where the automatic quality ended (GHOSTRIDGE_QUALITY=full pins the first level).
    state.counters["render_scale"] = render->lastFrameStats().renderScale;
    state.counters["post_processing"] = render->lastFrameStats().postProcessing ? 1 : 0;
}
BENCHMARK(BM_FramePacing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Start-up to the first race frame, the game and a bare SDL window with a GL 3.3 context (cleared
// and read back once: bench/bare_window) each started the same way, as a new process, in turns:
// in this process the libraries and the GL driver would already be loaded for both. The game
// runs `ghostridge --offscreen --level 1-1 --frames 1` with a new data folder each time (Mesa's
// own shader cache is left as it is: bench/startup_memory.sh also times it empty).
std::string BuildDir() {
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::filesystem::path self(n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string());
    return self.parent_path().parent_path().string(); // <build>/bench/bench_race_frame
}

double SpawnSeconds(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StartupToFirstRaceFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string build = BuildDir();
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "ghostridge-bench-startup";
    std::vector<double> ours, bare;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        const double b = SpawnSeconds({build + "/bench/bare_window"});
        const double o = SpawnSeconds({build + "/app/ghostridge", "--offscreen", "--level", "1-1", "--frames",
                                       "1", "--data-dir", data.string()});
        if (b < 0 || o < 0) {
            state.SkipWithError("bench/bare_window or app/ghostridge did not run (no GL context?)");
            return;
        }
        state.SetIterationTime(o);
        bare.push_back(b);
        ours.push_back(o);
    }
    std::filesystem::remove_all(data);
    std::sort(ours.begin(), ours.end());
    std::sort(bare.begin(), bare.end());
    state.counters["bare_window_ms"] = bare[bare.size() / 2] * 1e3;
    state.counters["race_ms"] = ours[ours.size() / 2] * 1e3;
    state.counters["ratio"] = ours[ours.size() / 2] / bare[bare.size() / 2]; // goal: 2 or less, warm
}
BENCHMARK(BM_StartupToFirstRaceFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
} // namespace

BENCHMARK_MAIN();
