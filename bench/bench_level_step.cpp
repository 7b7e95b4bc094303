// One step of a real level (1-1, as the game builds it, headless) with car 6 on full throttle:
// the whole frame the game runs for it (the car controller, the HUD, the recorder, the ghost and
// our physics module), side by side with bare Bullet stepping the same road with the same car
// (BulletBaseline, built as bench_race builds it: the car's body and sensor boxes, mass, centre of
// mass, damping, continuous collision, wheel mounts and springs, read from the spawned car). Then
// the same with 100 and 1000 static boxes more, beside the road, on both sides: what each
// static collider costs a step. Prints ours/raw. The car goes back to the start at z 300, before
// the finish.
//
//   build/<dir>/bench/bench_level_step [--benchmark_min_time=1]

#include "app/components/GameComponents.h"
#include "foundation/GameData.h"
#include "foundation/OrnGameConfig.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletBaseline.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "race/CarController.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/RoleCollision.h"

#include "RaceBaseline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr float kDt = 1.0f / 60.0f;
// Where the i-th extra static box stands: scattered beside the road, as roadside props would be,
// 20 to 60 m off to the side (the car drives at x 0, the ghost at -6), from z -20 to 340.
Vector3 ExtraBoxAt(int i) {
    const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
    return {20.0f + static_cast<float>(h % 4001u) / 100.0f, static_cast<float>((h >> 12) % 21u) - 5.0f,
            -20.0f + static_cast<float>((h >> 5) % 36001u) / 100.0f};
}

struct Level {
    std::unique_ptr<Engine> engine;
    PhysicsModule* physics = nullptr;
    CarController* car = nullptr;
    Vector3 start;
    std::shared_ptr<Mesh> track;
    BulletBaseline::CarSetup setup;
    std::vector<GameObject*> extras;

    Level() {
        Debug::SetEchoToStderr(false);
        RegisterAllComponents();
        EngineOptions o;
        o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
        o.openLogFile = false;
        o.drawsNothing = true;
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<InputModule>());
        auto module = std::make_unique<PhysicsModule>();
        physics = module.get();
        engine->AddModule(std::move(module));
        GameData::Instance().battleBigLv = 1;
        GameData::Instance().battleSmallLv = 1;
        GameData::Instance().SetBattleCar(6);
        engine->LoadSceneNow(OrnGameConfig::RaceSceneOfChapter(1));
        engine->RunFrames(2);
        car = GameCon::Instance()->carManager->roleCar.Get();
        start = car->CarPosition();
        track = FirstRoadTrack(*GameCon::Instance());
        setup = BaselineCar(*car);
        // The crash sensor stays in the world, but a touch of the ground must not break the car
        // into debris and end the race between resets.
        if (RoleCollision* sensor = car->gameObject()->GetComponentInChildren<RoleCollision>())
            DestroyImmediate(sensor);
        Input::SetAnalogAxis("Vertical", 1.0f);
        engine->RunFrames(2); // the throttle starts the race
    }
    void SetExtras(int count) {
        for (GameObject* go : extras)
            DestroyImmediate(go);
        extras.clear();
        for (int i = 0; i < count; ++i) {
            GameObject* go = GameObject::Create("Extra");
            go->transform()->SetPosition(ExtraBoxAt(i));
            go->AddComponent<BoxCollider>();
            extras.push_back(go);
        }
        Step(); // they join the world
    }
    void Step() {
        engine->RunFrames(1);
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

struct Raw {
    BulletBaseline world;
    explicit Raw(int extras) : world(*TheLevel().track, TheLevel().setup) {
        for (int i = 0; i < extras; ++i)
            world.AddStaticBox(ExtraBoxAt(i));
    }
    void Step() {
        world.Step(kDt);
        if (world.carPosition().z > 300 || world.carPosition().y < -4)
            world.SetCarPose(TheLevel().start, Quaternion::identity, Vector3::zero);
    }
};

template <typename F> double MicrosPerStep(F&& step, int steps) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / steps;
}
} // namespace

static void BM_LevelStepOurs(benchmark::State& state) {
    Level& level = TheLevel();
    level.SetExtras(static_cast<int>(state.range(0)));
    for (auto _ : state)
        level.Step();
    level.SetExtras(0);
}
BENCHMARK(BM_LevelStepOurs)->Arg(0)->Arg(100)->Arg(1000);

static void BM_LevelStepRawBullet(benchmark::State& state) {
    Raw raw(static_cast<int>(state.range(0)));
    for (auto _ : state)
        raw.Step();
}
BENCHMARK(BM_LevelStepRawBullet)->Arg(0)->Arg(100)->Arg(1000);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Side-by-side figures of their own: alternating batches, so both see the same machine load;
    // medians of 7.
    std::printf("level 1-1 (%zu triangles), car 6, per step, medians of 7 alternating batches of 2000:\n",
                TheLevel().track->triangles.size() / 3);
    double base = 0, rawBase = 0;
    for (const int extras : {0, 100, 1000}) {
        TheLevel().SetExtras(extras);
        Raw raw(extras);
        std::vector<double> ours, bare;
        for (int batch = 0; batch < 7; ++batch) {
            ours.push_back(MicrosPerStep([] { TheLevel().Step(); }, 2000));
            bare.push_back(MicrosPerStep([&raw] { raw.Step(); }, 2000));
        }
        std::sort(ours.begin(), ours.end());
        std::sort(bare.begin(), bare.end());
        const double o = ours[3], r = bare[3];
        if (extras == 0) {
            base = o;
            rawBase = r;
        }
        std::printf(
            "  %4d static boxes more: ours %.2f us (%.2f-%.2f), raw Bullet %.2f us (%.2f-%.2f); ratio %.2f",
            extras, o, ours.front(), ours.back(), r, bare.front(), bare.back(), o / r);
        if (extras > 0)
            std::printf("; each box costs ours %.1f ns, raw Bullet %.1f ns", (o - base) * 1000 / extras,
                        (r - rawBase) * 1000 / extras);
        std::printf("\n");
    }
    TheLevel().SetExtras(0);
    benchmark::Shutdown();
    return 0;
}
