// One physics step of a real level (1-1, its track pieces as built by the game) with car 6 on
// it, through our physics module, side by side with the same track stepped by Bullet directly
// (BulletBaseline: one box body, four plain ray casts and spring forces). Prints ours/raw.
//
//   build/<dir>/bench/bench_level_step [--benchmark_min_time=1]

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletBaseline.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UIComponents.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/DrawCube.h"
#include "race/GameCon.h"
#include "race/RoleCollision.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {
constexpr float kDt = 1.0f / 60.0f;

struct Level {
    std::unique_ptr<Engine> engine;
    PhysicsModule* physics = nullptr;
    CarController* car = nullptr;
    Vector3 start;
    Mesh track; // every piece of the first road in world space, for the raw Bullet world

    Level() {
        Debug::SetEchoToStderr(false);
        RegisterAllComponents();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        auto module = std::make_unique<PhysicsModule>();
        physics = module.get();
        engine->AddModule(std::move(module));
        GameData::Instance().battleBigLv = 1;
        GameData::Instance().battleSmallLv = 1;
        engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(1));
        engine->RunFrames(2);
        car = GameCon::Instance()->carManager->roleCar.Get();
        start = car->CarPosition();
        for (DrawCube* piece : FindObjectsOfType<DrawCube>()) {
            const Mesh& m = *piece->mesh();
            const int base = track.vertexCount();
            for (const Vector3& v : m.vertices)
                track.vertices.push_back(piece->transform()->TransformPoint(v));
            for (int i : m.triangles)
                track.triangles.push_back(base + i);
        }
        track.MarkChanged();
        Physics::autoSimulation = true;
        // Only the physics is measured: no crash may break the car into debris between resets.
        if (RoleCollision* sensor = car->gameObject()->GetComponentInChildren<RoleCollision>())
            DestroyImmediate(sensor);
        // The controller is left out: the wheels get a steady drive, as a held throttle gives.
        for (RaycastWheel* w : car->gameObject()->GetComponentsInChildren<RaycastWheel>())
            w->motorTorque = 400;
    }
    void Step() {
        physics->OnFixedStep(kDt);
        if (car->CarPosition().z > 300 || car->CarPosition().y < -4) {
            car->body()->SetPosition(start);
            car->body()->SetVelocity(Vector3::zero);
            car->body()->SetRotation(Quaternion::identity);
        }
    }
};

Level& TheLevel() {
    static Level level;
    return level;
}

BulletBaseline& TheBaseline() {
    static BulletBaseline raw(TheLevel().track, [] {
        BulletBaseline::CarSetup s;
        s.start = TheLevel().start;
        s.mass = 1100;
        return s;
    }());
    return raw;
}

void StepRaw() {
    BulletBaseline& raw = TheBaseline();
    raw.Step(kDt);
    if (raw.carPosition().z > 300 || raw.carPosition().y < -4)
        raw.SetCarPosition(TheLevel().start);
}

double MicrosPerStep(void (*step)(), int steps) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / steps;
}
} // namespace

static void BM_LevelStepOurs(benchmark::State& state) {
    Level& level = TheLevel();
    for (auto _ : state)
        level.Step();
    state.counters["triangles"] = static_cast<double>(level.track.triangles.size() / 3);
}
BENCHMARK(BM_LevelStepOurs);

static void BM_LevelStepRawBullet(benchmark::State& state) {
    for (auto _ : state)
        StepRaw();
}
BENCHMARK(BM_LevelStepRawBullet);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A side-by-side figure of its own: alternating batches, so both see the same machine load.
    double ours = 0, raw = 0;
    for (int batch = 0; batch < 5; ++batch) {
        ours += MicrosPerStep([] { TheLevel().Step(); }, 2000);
        raw += MicrosPerStep(StepRaw, 2000);
    }
    std::printf("level 1-1 (%zu triangles) per step: ours %.2f us, raw Bullet %.2f us; ratio ours/raw %.2f "
                "(goal <= 1.3)\n",
                TheLevel().track.triangles.size() / 3, ours / 5, raw / 5, ours / raw);
    benchmark::Shutdown();
    return 0;
}
