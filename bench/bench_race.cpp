// A whole race, simulated headless: level 1-1 with car 6 on full throttle from the start to the
// finish through the real game (race scene, UI events, car controller, raycast wheels, Bullet),
// side by side in one process with bare Bullet stepping the same track for the same number of
// steps with the Bullet objects our world makes of car 6: its body box, its sensor box following
// the body, the same mass, centre of mass, damping and continuous collision, four rays from the
// wheel mounts with car 6's springs, and a push up to its top speed. Prints wall time, steps per
// second, how much faster than real time, and where each car got to.

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/SaveWriter.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletBaseline.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"

#include "RaceBaseline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr double kDt = 1.0 / 60.0;

struct RaceRun {
    int steps = 0;
    double seconds = 0; // wall time of the race itself (scene loading not counted)
    float raceTime = 0;
    bool finished = false;
    double finishFrameSeconds = 0; // the frame that crossed the finish: records and replay handed over
    double savedSeconds = 0;       // from the end of that frame until the writer thread had them on disk
    std::shared_ptr<Mesh> track;   // all road pieces in one mesh, world space
    Vector3 start, end;            // where the car stood at the start and at the end
    struct Pose {
        Vector3 position, velocity;
        Quaternion rotation;
    };
    std::vector<Pose> path;       // the car after each step
    BulletBaseline::CarSetup car; // the same car, as bare Bullet sees it
};

std::unique_ptr<Engine> NewEngine(const std::string& dataDir) {
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.dataPath = dataDir;
    o.openLogFile = false;
    o.drawsNothing = true; // headless, as the game runs it
    auto engine = std::make_unique<Engine>(o);
    engine->AddModule(std::make_unique<InputModule>());
    {
        auto ui = std::make_unique<UIModule>();
        ui->buildDrawListEachFrame = false; // headless, as the game runs it
        engine->AddModule(std::move(ui));
    }
    engine->AddModule(std::make_unique<PhysicsModule>());
    engine->AddModule(AudioModule::Create(AudioModule::Mode::Null));
    GameData::Instance();
    return engine;
}

RaceRun Race(const std::string& dataDir) {
    std::filesystem::remove_all(dataDir);
    auto engine = NewEngine(dataDir);
    GameData& d = GameData::Instance();
    d.battleBigLv = 1;
    d.battleSmallLv = 1;
    d.SetBattleCar(6);
    engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(1));
    engine->RunFrames(2);
    RaceRun r;
    GameCon* gc = GameCon::Instance();
    r.track = FirstRoadTrack(*gc);
    r.start = gc->groundManager->GetMapInfo()->startPosition;
    CarController* car = gc->carManager->roleCar.Get();
    r.car = BaselineCar(*car);

    Input::PressKey(KeyCode::UpArrow);
    const auto t0 = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 120 * 60; ++frame) {
        const auto f0 = std::chrono::steady_clock::now();
        engine->RunFrames(1);
        ++r.steps;
        r.path.push_back({car->transform()->position(), car->GetComponent<Rigidbody>()->velocity(),
                          car->transform()->rotation()});
        if (frame > 60 && !gc->isStartGame) {
            const auto f1 = std::chrono::steady_clock::now();
            r.finishFrameSeconds = std::chrono::duration<double>(f1 - f0).count();
            SaveWriter::Flush(std::chrono::seconds(30));
            r.savedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - f1).count();
            break;
        }
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - r.savedSeconds;
    r.end = car->transform()->position();
    Input::ReleaseKey(KeyCode::UpArrow);
    r.raceTime = gc->gameTime;
    r.finished = !gc->isFailed && !gc->isStartGame;
    return r;
}

struct RawRun {
    double seconds = 0;
    Vector3 end;
    int putBack = 0; // steps at which it was put back on our car's path
};

RawRun RawBullet(const RaceRun& race) {
    BulletBaseline world(*race.track, race.car);
    RawRun r;
    const auto t0 = std::chrono::steady_clock::now();
    // Pushed only while behind our car, so that it covers the same road in the same steps; where
    // it strays more than two metres (it has no pitch control for the jump), it is put back where
    // our car was.
    for (size_t i = 0; i < race.path.size(); ++i) {
        const RaceRun::Pose& ours = race.path[i];
        if (Vector3::Distance(world.carPosition(), ours.position) > 2) {
            world.SetCarPose(ours.position, ours.rotation, ours.velocity);
            ++r.putBack;
        }
        world.Step(static_cast<float>(kDt), world.carPosition().z < ours.position.z);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.end = world.carPosition();
    return r;
}
} // namespace

int main() {
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    const std::string dataDir = (std::filesystem::temp_directory_path() / "ghostridge-bench-race").string();

    // Alternating runs; the median damps the noise of a busy machine.
    std::vector<double> ours, steps, raw, finish, saved;
    RaceRun last;
    RawRun lastRaw;
    for (int run = 0; run < 7; ++run) {
        last = Race(dataDir);
        ours.push_back(last.seconds);
        steps.push_back(last.seconds - last.finishFrameSeconds);
        finish.push_back(last.finishFrameSeconds);
        saved.push_back(last.savedSeconds);
        lastRaw = RawBullet(last);
        raw.push_back(lastRaw.seconds);
    }
    std::filesystem::remove_all(dataDir);
    std::sort(ours.begin(), ours.end());
    std::sort(steps.begin(), steps.end());
    std::sort(raw.begin(), raw.end());
    std::sort(finish.begin(), finish.end());
    std::sort(saved.begin(), saved.end());
    const double o = ours[ours.size() / 2], r = raw[raw.size() / 2], st = steps[steps.size() / 2];
    const double simulated = last.steps * kDt;
    std::printf(
        "race 1-1, car 6, full throttle: %s in %.2f s of race, %d steps (%.1f s simulated), %zu triangles\n",
        last.finished ? "finished" : "did NOT finish", static_cast<double>(last.raceTime), last.steps,
        simulated, last.track->triangles.size() / 3);
    std::printf("whole race:  %.1f ms wall, %.0f steps/s, %.0fx real time (median of %zu runs)\n", o * 1e3,
                last.steps / o, simulated / o, ours.size());
    std::printf("  without the finish frame (records and the replay handed to the writer): %.1f ms\n",
                st * 1e3);
    std::printf("  the finish frame on the game thread: %.2f ms (min %.2f, max %.2f; goal 4 ms or less)\n",
                finish[finish.size() / 2] * 1e3, finish.front() * 1e3, finish.back() * 1e3);
    std::printf(
        "  then on disk (the writer thread: records, replay, fsyncs) after: %.2f ms (min %.2f, max %.2f)\n",
        saved[saved.size() / 2] * 1e3, saved.front() * 1e3, saved.back() * 1e3);
    std::printf("raw Bullet:  %.1f ms wall, %.0f steps/s, %.0fx real time (same track, car and step count)\n",
                r * 1e3, last.steps / r, simulated / r);
    std::printf("car from z %.1f to z %.1f (y %.1f); raw Bullet's car to z %.1f (y %.1f), put back on our "
                "car's path %d times\n",
                static_cast<double>(last.start.z), static_cast<double>(last.end.z),
                static_cast<double>(last.end.y), static_cast<double>(lastRaw.end.z),
                static_cast<double>(lastRaw.end.y), lastRaw.putBack);
    std::printf("race / raw Bullet time: %.2f (goal 1.3 or less), without the finish frame %.2f; "
                "the race at least 1000x real time on one core: %s\n",
                o / r, st / r, simulated / o >= 1000 ? "met" : "NOT met");
    return last.finished ? 0 : 1;
}
