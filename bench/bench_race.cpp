// A whole race, simulated headless: level 1-1 with car 6 on full throttle from the start to the
// finish through the real game (race scene, UI events, car controller, raycast wheels, Bullet),
// side by side in one process with bare Bullet stepping the same track with a plain car for the
// same number of steps. Prints wall time, steps per second and how much faster than real time.

#include "foundation/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/BulletBaseline.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UIComponents.h"
#include "platform/ui/UIModule.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"

#include <algorithm>
#include <chrono>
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
    std::shared_ptr<Mesh> track; // all road pieces in one mesh, world space
    Vector3 start;
};

std::unique_ptr<Engine> NewEngine(const std::string& dataDir) {
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.dataPath = dataDir;
    o.openLogFile = false;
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
    r.track = std::make_shared<Mesh>();
    for (MeshCollider* c : gc->groundManager->firstRoad->GetComponentsInChildren<MeshCollider>()) {
        if (!c->sharedMesh)
            continue;
        const int base = static_cast<int>(r.track->vertices.size());
        for (const Vector3& v : c->sharedMesh->vertices)
            r.track->vertices.push_back(c->transform()->TransformPoint(v));
        for (int i : c->sharedMesh->triangles)
            r.track->triangles.push_back(base + i);
    }
    r.start = gc->groundManager->GetMapInfo()->startPosition;

    Input::PressKey(KeyCode::UpArrow);
    const auto t0 = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 120 * 60; ++frame) {
        engine->RunFrames(1);
        ++r.steps;
        if (frame > 60 && !gc->isStartGame)
            break;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Input::ReleaseKey(KeyCode::UpArrow);
    r.raceTime = gc->gameTime;
    r.finished = !gc->isFailed && !gc->isStartGame;
    return r;
}

double RawBullet(const RaceRun& race) {
    BulletBaseline::CarSetup s;
    s.start = race.start;
    s.mass = 1100;
    BulletBaseline world(*race.track, s);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < race.steps; ++i)
        world.Step(static_cast<float>(kDt));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

int main() {
    Debug::SetEchoToStderr(false);
    RegisterAllComponents();
    const std::string dataDir = (std::filesystem::temp_directory_path() / "ghostridge-bench-race").string();

    // Alternating runs; the median damps the noise of a busy machine.
    std::vector<double> ours, raw;
    RaceRun last;
    for (int run = 0; run < 7; ++run) {
        last = Race(dataDir);
        ours.push_back(last.seconds);
        raw.push_back(RawBullet(last));
    }
    std::filesystem::remove_all(dataDir);
    std::sort(ours.begin(), ours.end());
    std::sort(raw.begin(), raw.end());
    const double o = ours[ours.size() / 2], r = raw[raw.size() / 2];
    const double simulated = last.steps * kDt;
    std::printf(
        "race 1-1, car 6, full throttle: %s in %.2f s of race, %d steps (%.1f s simulated), %zu triangles\n",
        last.finished ? "finished" : "did NOT finish", static_cast<double>(last.raceTime), last.steps,
        simulated, last.track->triangles.size() / 3);
    std::printf("whole race:  %.1f ms wall, %.0f steps/s, %.0fx real time (median of %zu runs)\n", o * 1e3,
                last.steps / o, simulated / o, ours.size());
    std::printf("raw Bullet:  %.1f ms wall, %.0f steps/s, %.0fx real time (same track and step count)\n",
                r * 1e3, last.steps / r, simulated / r);
    std::printf("race / raw Bullet time: %.2f; goal: the race at least 1000x real time on one core (%s)\n",
                o / r, simulated / o >= 1000 ? "met" : "NOT met");
    return last.finished ? 0 : 1;
}
