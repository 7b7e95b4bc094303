/*
 * Runs one race scene of the game in an offscreen window and hands back a still of it at card
 * size. Render builds a whole engine for the call, picks the race through the shared GameData,
 * drives the car by the Input axis and reads the screen; Halve then brings the double-size frame
 * down. The engine and the GL device live for one call, while GameData, Input and the component
 * registration belong to the process, so successive calls share them.
 */
#include "tools/chapterpics/ChapterPicture.h"

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/GLDevice.h"
#include "platform/render/gl/RenderModule.h"
#include "platform/ui/UIModule.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/CarReplay.h"
#include "race/GameCon.h"
#include "race/GhostTag.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace chapterpics {

std::string SpritePath(int scene) {
    return "UI/Chapters/Chapter" + std::to_string(scene);
}

// Works on each channel alone, alpha too. The integer division drops an odd last row or column, so
// the 2 × 2 reads stay inside the source: a width of 5 gives 2 and reads columns 0 to 3.
ImageRGBA Halve(const ImageRGBA& image) {
    ImageRGBA out;
    out.width = image.width / 2;
    out.height = image.height / 2;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum +=
                            image.pixels[(static_cast<size_t>(2 * y + dy) * static_cast<size_t>(image.width) +
                                          static_cast<size_t>(2 * x + dx)) *
                                             4 +
                                         static_cast<size_t>(c)];
                // Adding 2 before dividing by 4 rounds to the nearest, a half upwards: 2, 2, 3 and
                // 3 sum to 10 and give 3. Four times 255 gives 1022 / 4 = 255, so the byte cannot
                // overflow.
                out.pixels[(static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                            static_cast<size_t>(x)) *
                               4 +
                           static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

bool Render(int scene, const std::string& assetsRoot, ImageRGBA& out, std::string& error) {
    if (scene < 1 || scene > kScenes) {
        error = "no race scene " + std::to_string(scene);
        return false;
    }
    // A static initializer runs once in a process, so rendering several scenes in a row registers
    // the components a single time.
    static const bool registered = [] {
        RegisterAllComponents();
        return true;
    }();
    (void)registered;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("ghostridge-chapterpics-" + std::to_string(::getpid()));
    EngineOptions o;
    o.assetsPath = assetsRoot;
    o.dataPath = data.string();
    o.openLogFile = false;
    auto engine = std::make_unique<Engine>(o);
    // Set before the device is created, so SDL finds it when its video starts; the 1 replaces a
    // value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = 2 * kWidth;
    wo.height = 2 * kHeight;
    auto device = GLDevice::Create(wo, error);
    if (!device)
        return false;
    auto module = std::make_unique<RenderModule>(std::move(device));
    // The engine takes the module over below; this plain pointer is good for ReadScreen until
    // engine.reset().
    RenderModule* render = module.get();
    engine->AddModule(std::make_unique<InputModule>());
    engine->AddModule(std::make_unique<UIModule>());
    engine->AddModule(std::make_unique<PhysicsModule>());
    engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
    engine->AddModule(std::move(module));

    GameData& d = GameData::Instance();
    // Filled before LoadSceneNow, so what the scene reads from GameData while loading is already
    // this race's.
    d.battleBigLv = scene;
    d.battleSmallLv = 1;
    d.SetBattleCar(6);
    engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(scene));
    engine->RunFrames(5);
    GameCon* gc = GameCon::Instance();
    if (!gc || !gc->carManager || !gc->carManager->roleCar) {
        error = "race scene " + std::to_string(scene) + " has no car";
        return false;
    }
    // The player's car alone on its road: the ghost and its tag would only be noise on a card.
    CarManager* cars = gc->carManager.Get();
    if (CarReplay* ghost = cars->carReplay.Get())
        ghost->gameObject()->SetActive(false);
    if (GhostTag* tag = cars->ghostTag.Get())
        tag->gameObject()->SetActive(false);
    // On its way, the dust and the hills moving: nothing needs drawing until it gets there.
    std::vector<Camera*> cameras(Camera::allCameras().begin(), Camera::allCameras().end());
    // The list was copied so that the same cameras can be switched on again, whatever disabling
    // them does to the shared one.
    for (Camera* cam : cameras)
        cam->SetEnabled(false);
    Input::SetAnalogAxis("Vertical", 1.0f);
    engine->RunSeconds(1.5f);
    // The axis is static state of Input: left at full, it would still be held when the next scene
    // runs.
    Input::SetAnalogAxis("Vertical", 0.0f);
    for (Camera* cam : cameras)
        cam->SetEnabled(true);
    engine->RunFrames(2);
    ImageRGBA full;
    const bool read = render->ReadScreen(full);
    // The pixels are read while the render module exists, and the folder goes once the engine that
    // uses it is gone.
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    // Tested after the cleanup, so a failed read leaves no folder either. A frame of another size
    // would not halve to kWidth by kHeight.
    if (!read || full.width != 2 * kWidth || full.height != 2 * kHeight) {
        error = "the picture of race scene " + std::to_string(scene) + " cannot be read back";
        return false;
    }
    out = Halve(full);
    // Opaque, as the card draws it.
    for (size_t i = 3; i < out.pixels.size(); i += 4)
        out.pixels[i] = 255;
    return true;
}

} // namespace chapterpics
