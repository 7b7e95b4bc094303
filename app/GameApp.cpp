#include "app/GameApp.h"

#include "app/ScriptRunner.h"
#include "app/components/GameComponents.h"
#include "foundation/ClearSceneData.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnGlobal.h"
#include "menus/OwnLevelImporter.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Template.h"
#include "platform/input/InputModule.h"
#include "platform/input/sdl/SdlInputModule.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "platform/services/curl/CurlTransport.h"
#include "platform/services/sdl/SdlOsServices.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "platform/ui/UIRenderer.h"
#include "platform/ui/UISprite.h"
#include "services/DesktopServices.h"
#include "services/OrnRecords.h"
#include "tools/editor/EditorSession.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include <ctime>
#include <unistd.h>

namespace {
// Seconds on the real-time clock, and since this process started (the kernel counts that in
// ticks of 10 ms): start-up's log lines give both, so a script timing the process from outside
// can read how far in a frame was shown.
double RealTimeSeconds() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double SecondsSinceProcessStart() {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    // Field 22 is the start time; the command name (field 2) may hold spaces, so count from its ')'.
    const char* p = static_cast<const char*>(std::memchr(buffer, ')', n));
    unsigned long long start = 0;
    for (int field = 2; p && field < 22; ++field)
        p = std::strchr(p + 1, ' ');
    if (!p || std::sscanf(p + 1, "%llu", &start) != 1)
        return -1;
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
    return now - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
void LogShown(RenderModule& renderer, const char* what) {
    renderer.Finish(); // shown means drawn: on a software rasteriser the frame is still being drawn
    char line[200];
    std::snprintf(line, sizeof line,
                  "start-up: %s shown at real time %.6f s, %.3f s after the process started", what,
                  RealTimeSeconds(), SecondsSinceProcessStart());
    Debug::LogDeveloper(line);
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}
} // namespace

int RunGame(const LaunchOptions& o) {
    std::unique_ptr<ScriptRunner> script;
    if (!o.script.empty()) {
        script = std::make_unique<ScriptRunner>();
        std::string error;
        if (!script->Load(o.script, error)) {
            std::cerr << "ghostridge: " << error << "\n";
            return 2;
        }
    }

    // A data folder the game cannot write (a file, under a file, a symlink loop, read-only, a path
    // too long) would let the run go on saving nothing and end as if all were well: stop before
    // anything starts, with one line saying which folder and why.
    const std::string dataFolder = o.dataDir.empty() ? Application::DefaultPersistentDataPath() : o.dataDir;
    if (std::string why; !Application::UsableDataFolder(dataFolder, &why)) {
        std::cerr << "ghostridge: " << (o.dataDir.empty() ? "the data folder " : "--data-dir ")
                  << ScriptRunner::Escaped(dataFolder.size() > 200 ? dataFolder.substr(0, 200) + "..."
                                                                   : dataFolder)
                  << ": " << why << (o.dataDir.empty() ? " (choose another with --data-dir DIR)\n" : "\n");
        return 2;
    }

    Debug::SetVerbose(o.verbose);
    // From here a SIGTERM or a Ctrl+C ends the loop below like the window's close button does.
    Application::InstallQuitSignals();
    RegisterAllComponents();
    // An interactive window runs on the wall clock; offscreen, scripted and counted runs step a
    // fixed 1/60 s so they are the same every time.
    const bool interactive = !o.headless && !o.offscreen && !script && o.frames < 0;
    EngineOptions eo;
    eo.dataPath = dataFolder;
    eo.waitForBackgroundLoads = !interactive;
    eo.drawsNothing = o.headless;
    Engine engine(eo);

    // A race asked for on the command line needs its map and its car: without them it would run
    // with no road or no car.
    if (o.chapter > 0) {
        const std::string map =
            "MapObject/Map/Map" + std::to_string(o.chapter) + "_" + std::to_string(o.level);
        if (Resources::FindFile(typeid(Template), map).empty()) {
            std::cerr << "ghostridge: --level " << o.chapter << "-" << o.level << ": no such level (no map "
                      << map << ")\n";
            return 2;
        }
    }
    if (o.car > 0) {
        const std::string car = "RoleCar/RoleCar" + std::to_string(o.car);
        if (Resources::FindFile(typeid(Template), car).empty()) {
            std::cerr << "ghostridge: --car " << o.car << ": no such car (no template " << car << ")\n";
            return 2;
        }
    }

    RenderModule* renderer = nullptr;
    // After input: the UI's pointer events, then the physics step, then sound; drawing last.
    UIModule* ui = nullptr;
    auto addSimulation = [&engine, &o, &ui] {
        auto uiModule = std::make_unique<UIModule>();
        ui = uiModule.get();
        ui->buildDrawListEachFrame = !o.headless; // nothing is drawn headless
        // Camera canvases stack by their camera's depth, as the cameras themselves do.
        ui->SetCameraOrder([](const Component& c) {
            const auto* camera = dynamic_cast<const Camera*>(&c);
            return camera ? camera->depth : 0.0f;
        });
        engine.AddModule(std::move(uiModule));
        engine.AddModule(std::make_unique<PhysicsModule>());
        engine.AddModule(
            AudioModule::Create(o.headless ? AudioModule::Mode::Null : AudioModule::Mode::Device));
    };
    if (o.headless) {
        engine.AddModule(std::make_unique<InputModule>());
        addSimulation();
        Screen::SetSize(o.width, o.height);
    } else {
        // The font bakes on a worker while the window opens and the race loads.
        Font::PreloadDefault();
        // The offscreen driver must be picked before SDL starts: real GL, no display needed.
        if (o.offscreen)
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.fullscreen = o.fullscreen;
        wo.offscreen = o.offscreen;
        wo.iconFile = Resources::FindFile(typeid(UISprite), "UI/AppIcon");
        std::string error;
        std::unique_ptr<GLDevice> device = GLDevice::Create(wo, error);
        if (!device) {
            std::cerr << "ghostridge: cannot open the game window: " << error
                      << (o.offscreen ? "\n" : " (try --offscreen or --headless)\n");
            return 2;
        }
        auto sdlInput = std::make_unique<SdlInputModule>();
        auto render = std::make_unique<RenderModule>(std::move(device));
        renderer = render.get();
        if (RenderQuality::Mode mode; RenderQuality::ParseMode(o.quality, mode))
            renderer->quality().SetMode(mode);
        sdlInput->SetEventListener([renderer](const SDL_Event& e) { renderer->HandleEvent(e); });
        // What the developer GUI takes (a click on a panel, typing in a field) is not the game's.
        sdlInput->SetEventFilter([renderer](const SDL_Event& e) { return renderer->GuiCaptures(e); });
        // SDL's events first, then the input state publishes them, and the renderer goes last.
        engine.AddModule(std::move(sdlInput));
        engine.AddModule(std::make_unique<InputModule>());
        addSimulation();
        // The UI's canvases draw over every camera, in the draw list's order.
        auto uiRenderer = std::make_shared<UIRenderer>(*renderer);
        renderer->AddOverlay([ui, uiRenderer] { uiRenderer->Draw(ui->drawList()); });
        engine.AddModule(std::move(render));
    }
    OrnGlobal::forceTouch = o.touch;
    // The desktop's faces of the services, before the boot step asks for them.
    DesktopServices::InstallBackends(o.noAds);
    // Online records talk through libcurl; --server turns them on for this run.
    OrnRecords::InstallTransport([] { return std::make_unique<CurlTransport>(); });
    OrnRecords::SetServerThisRun(o.server);
    if (renderer) {
        OsServices::Install(std::make_unique<SdlOsServices>());
    }
    DesktopServices::AttachUI();
    // Maps brought in by --play or dropped onto the window; the editor opens maps its own way.
    if (o.editor.empty())
        if (GameObject* importer = InstantiatePath("UI/Menu/LevelImport"))
            DontDestroyOnLoad(importer);

    if (!o.screenshot.empty() && !renderer)
        Debug::Log("--screenshot: a headless run draws nothing; no picture is written");

    bool started = false;
    // With a picture, the first frame is the clearing scene's ring, drawn while the menu or the
    // race loads behind it (in the background on a window; offscreen and scripted runs wait for
    // the load, so they see the same scene at the same frame every time). Those frames come
    // before the counted ones and before the script starts: --frames and scripts see the scene
    // from its first frame, as ever.
    auto loadFirst = [&](int scene) {
        ClearSceneData::nextScene = scene;
        if (!renderer || !engine.LoadSceneNow(OrnGameConfig::S_Clear))
            return engine.LoadSceneNow(scene);
        auto last = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 60 * 60 && !engine.quitRequested(); ++frame) {
            const auto now = std::chrono::steady_clock::now();
            engine.Frame(interactive ? std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1)
                                     : 1.0 / 60.0);
            last = now;
            if (frame == 0)
                LogShown(*renderer, "the first frame (the loading ring)");
            if (engine.activeScene() && engine.activeScene()->buildIndex() == scene)
                return true;
        }
        return false;
    };
    if (!o.editor.empty()) {
        EditorSession::Open(o.editor);
        started = engine.LoadSceneNow(EditorSession::SceneIndex());
    } else if (o.chapter > 0) {
        // Straight into a race: the boot step first, as the menu would have done it.
        GameData& data = GameData::Instance();
        data.battleBigLv = o.chapter;
        data.battleSmallLv = o.level;
        if (o.car > 0)
            data.battleCar = o.car;
        started = loadFirst(OrnGameConfig::RaceSceneOfChapter(o.chapter));
    } else {
        started = loadFirst(OrnGameConfig::S_Main);
        // --play: the menu stands behind the map's race (or its question, or the toast of a map
        // that cannot be raced).
        if (started && !o.play.empty()) {
            if (OwnLevelImporter* importer = OwnLevelImporter::Instance())
                importer->Import(o.play);
            else
                Debug::Log("--play: the level import overlay is missing; " + o.play + " is not raced");
        }
    }
    if (!started) {
        std::cerr << "ghostridge: the first scene could not be loaded (see the log)\n";
        return 1;
    }
    if (script) {
        if (renderer)
            script->screenshot = [renderer](const std::string& file, std::string& error) {
                return renderer->SaveScreenshot(file, error);
            };
        engine.AddFrameHook([&] { script->Step(); });
    }

    // Headless, offscreen, scripted and counted frames are a fixed 1/60 s, so a run is the same
    // every time. Only an endless run with nothing to drive it is paced to the wall clock: by
    // vsync in a window that has it, else by sleeping to the target frame rate.
    const bool paced = o.frames < 0 && !script && !(renderer && !o.offscreen && renderer->device().vsync());
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    auto last = next;
    for (int frame = 0; (o.frames < 0 || frame < o.frames) && !engine.quitRequested(); ++frame) {
        double dt = 1.0 / 60.0;
        if (interactive) {
            const auto now = Clock::now();
            // A stall (dragging the window, a breakpoint) counts as one long frame at most.
            dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
            last = now;
        }
        engine.Frame(dt);
        if (frame == 0 && renderer && o.editor.empty())
            LogShown(*renderer, "the scene's first frame");
        if (paced) {
            const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
            next += std::chrono::microseconds(1000000 / fps);
            const auto now = Clock::now();
            if (next < now - std::chrono::milliseconds(100))
                next = now; // far behind: start over instead of racing to catch up
            std::this_thread::sleep_until(next);
        }
    }
    if (const int signal = Application::quitSignal())
        Debug::LogDeveloper(std::string("ghostridge: quitting on ") + SignalName(signal));
    if (renderer && !o.screenshot.empty()) {
        std::string error;
        if (!renderer->SaveScreenshot(o.screenshot, error)) {
            std::cerr << "ghostridge: --screenshot " << o.screenshot << ": " << error << "\n";
            return 1;
        }
    }
    if (script && !script->failed() && !script->finished() && o.frames >= 0) {
        std::cerr << "ghostridge: the script had not finished after " << o.frames << " frames\n";
        return 1;
    }
    return script ? script->exitCode() : 0;
}
