#include "app/GameApp.h"

#include "app/ScriptRunner.h"
#include "foundation/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "foundation/OrnGlobal.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/InputModule.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

int RunGame(const LaunchOptions& o) {
    if (!o.headless) {
        // The window, renderer and sound backends are the next piece of the engine to land.
        std::cerr << "ghostridge: this build has no window backend yet; run with --headless\n";
        return 2;
    }

    std::unique_ptr<ScriptRunner> script;
    if (!o.script.empty()) {
        script = std::make_unique<ScriptRunner>();
        std::string error;
        if (!script->Load(o.script, error)) {
            std::cerr << "ghostridge: " << error << "\n";
            return 2;
        }
    }

    RegisterGameComponents();
    EngineOptions eo;
    eo.dataPath = o.dataDir.empty() ? Application::DefaultPersistentDataPath() : o.dataDir;
    Engine engine(eo);
    engine.AddModule(std::make_unique<InputModule>());
    Screen::SetSize(o.width, o.height);
    OrnGlobal::forceTouch = o.touch;
    if (script)
        engine.AddFrameHook([&] { script->Step(); });

    if (!o.screenshot.empty())
        Debug::Log("--screenshot: a headless run draws nothing; no picture is written");

    bool started = false;
    if (o.chapter > 0) {
        // Straight into a race: the boot step first, as the menu would have done it.
        GameData& data = GameData::Instance();
        data.battleBigLv = o.chapter;
        data.battleSmallLv = o.level;
        if (o.car > 0)
            data.battleCar = o.car;
        started = engine.LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(o.chapter));
    } else {
        started = engine.LoadSceneNow(OrnGameConfig::S_Main);
    }
    if (!started) {
        std::cerr << "ghostridge: the first scene could not be loaded (see the log)\n";
        return 1;
    }

    // Headless frames are a fixed 1/60 s, so a run is the same every time. Only an endless
    // run with nothing to drive it is paced to the wall clock.
    const double dt = 1.0 / 60.0;
    const bool paced = o.frames < 0 && !script;
    auto next = std::chrono::steady_clock::now();
    for (int frame = 0; (o.frames < 0 || frame < o.frames) && !engine.quitRequested(); ++frame) {
        engine.Frame(dt);
        if (paced) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    if (script && !script->failed() && !script->finished() && o.frames >= 0) {
        std::cerr << "ghostridge: the script had not finished after " << o.frames << " frames\n";
        return 1;
    }
    return script ? script->exitCode() : 0;
}
