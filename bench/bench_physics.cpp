// One physics step of a car on a hilly 4,800-triangle track: through our physics module (a
// Rigidbody with a box collider and four RaycastWheels) and, side by side, the same scene
// built straight on Bullet with four plain ray casts and spring forces. Prints ours/raw and
// checks that steady stepping allocates nothing.
//
//   build/<dir>/bench/bench_physics [--benchmark_min_time=1]

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletBaseline.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Every operator new of the process is counted, to show that a steady step makes none.
// GCC takes the replaced pair for a mismatched malloc/delete once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<uint64_t> g_news{0};
}
void* operator new(std::size_t size) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kPoints = 801; // 800 segments of 6 triangles
constexpr float kTrackEnd = 700, kRestart = 50;

float Height(float z) {
    return 1.5f * std::sin(z / 12) + 0.5f * std::sin(z / 3.7f);
}

// A box strip along the polyline (z, Height(z)): top, and both sides one metre deep.
std::shared_ptr<Mesh> Track() {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < kPoints; ++i) {
        const float z = static_cast<float>(i), y = Height(z);
        mesh->vertices.insert(mesh->vertices.end(), {{-3, y, z}, {3, y, z}, {-3, y - 1, z}, {3, y - 1, z}});
    }
    for (int i = 0; i + 1 < kPoints; ++i) {
        const int a = 4 * i, b = 4 * (i + 1);
        mesh->triangles.insert(mesh->triangles.end(), {a, b, a + 1, a + 1, b, b + 1,             // top
                                                       a + 1, b + 1, a + 3, a + 3, b + 1, b + 3, // +x side
                                                       a, a + 2, b, b, a + 2, b + 2});           // -x side
    }
    mesh->MarkChanged();
    return mesh;
}

struct Ours {
    std::unique_ptr<Engine> engine;
    PhysicsModule* physics = nullptr;
    Transform* car = nullptr;

    explicit Ours(const std::shared_ptr<Mesh>& track) {
        EngineOptions o;
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        engine->AddModule(std::make_unique<PhysicsModule>());
        physics = engine->FindModule<PhysicsModule>();
        GameObject* ground = GameObject::Create("Track");
        ground->AddComponent<MeshCollider>()->sharedMesh = track;
        GameObject* root = GameObject::Create("Car");
        root->SetLayer(11);
        root->transform()->SetPosition({0, Height(kRestart) + 0.9f, kRestart});
        auto* box = root->AddComponent<BoxCollider>();
        box->size = {1.8f, 0.6f, 3.6f};
        box->center = {0, 0.2f, 0};
        auto* rb = root->AddComponent<Rigidbody>();
        rb->mass = 1000;
        rb->constraints = FreezePositionX | FreezeRotationY | FreezeRotationZ;
        for (Vector3 p : {Vector3(-0.8f, -0.3f, 1.3f), Vector3(0.8f, -0.3f, 1.3f),
                          Vector3(-0.8f, -0.3f, -1.3f), Vector3(0.8f, -0.3f, -1.3f)}) {
            GameObject* w = GameObject::Create("Wheel", root->transform());
            w->transform()->SetLocalPosition(p);
            auto* wheel = w->AddComponent<RaycastWheel>();
            wheel->radius = 0.35f;
            wheel->motorTorque = 600; // 1.7 kN of drive per wheel, as the raw car gets
        }
        car = root->transform();
    }
    void Step() {
        physics->OnFixedStep(kDt);
        if (const Vector3 p = car->position(); p.z > kTrackEnd)
            car->SetPosition({p.x, Height(kRestart) + 0.9f, kRestart});
    }
};

struct Raw {
    BulletBaseline world;
    explicit Raw(const Mesh& track) : world(track, Setup()) {}
    static BulletBaseline::CarSetup Setup() {
        BulletBaseline::CarSetup s;
        s.start = {0, Height(kRestart) + 0.9f, kRestart};
        return s;
    }
    void Step() {
        world.Step(kDt);
        if (const Vector3 p = world.carPosition(); p.z > kTrackEnd)
            world.SetCarPosition({p.x, Height(kRestart) + 0.9f, kRestart});
    }
};

std::shared_ptr<Mesh> g_track;
std::unique_ptr<Ours> g_ours;
std::unique_ptr<Raw> g_raw;

void BM_StepOurs(benchmark::State& state) {
    for (auto _ : state)
        g_ours->Step();
}
BENCHMARK(BM_StepOurs);

void BM_StepRawBullet(benchmark::State& state) {
    for (auto _ : state)
        g_raw->Step();
}
BENCHMARK(BM_StepRawBullet);

template <class World> double NanosPerStep(World& w, int steps) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        w.Step();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / steps;
}

} // namespace

int main(int argc, char** argv) {
    Debug::SetEchoToStderr(false);
    g_track = Track();
    g_ours = std::make_unique<Ours>(g_track);
    g_raw = std::make_unique<Raw>(*g_track);
    std::printf("track: %zu triangles\n", g_track->triangles.size() / 3);

    // Warm up (the car lands, gets going and laps the track a few times), then count allocations over 600
    // steady steps.
    for (int i = 0; i < 3000; ++i) {
        g_ours->Step();
        g_raw->Step();
    }
    uint64_t news = g_news.load(), bullet = PhysicsModule::bulletAllocationCount();
    for (int i = 0; i < 600; ++i)
        g_ours->Step();
    std::printf("ours: %llu operator new and %llu Bullet allocations in 600 steps (car at z = %.0f m)\n",
                static_cast<unsigned long long>(g_news.load() - news),
                static_cast<unsigned long long>(PhysicsModule::bulletAllocationCount() - bullet),
                static_cast<double>(g_ours->car->position().z));
    news = g_news.load();
    bullet = PhysicsModule::bulletAllocationCount();
    for (int i = 0; i < 600; ++i)
        g_raw->Step();
    std::printf("raw:  %llu operator new and %llu Bullet allocations in 600 steps\n",
                static_cast<unsigned long long>(g_news.load() - news),
                static_cast<unsigned long long>(PhysicsModule::bulletAllocationCount() - bullet));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Side by side in alternating batches; the median batch ratio damps the noise of a busy machine.
    std::vector<double> ratios;
    double ours = 0, raw = 0;
    for (int batch = 0; batch < 9; ++batch) {
        const double o = NanosPerStep(*g_ours, 2000);
        const double r = NanosPerStep(*g_raw, 2000);
        ours += o;
        raw += r;
        ratios.push_back(o / r);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("per step: ours %.2f us, raw Bullet %.2f us; ratio ours/raw %.2f (median of 9 batches; goal "
                "<= 1.3)\n",
                ours / 9 / 1000, raw / 9 / 1000, ratios[4]);
    g_ours.reset();
    g_raw.reset();
    benchmark::Shutdown();
    return 0;
}
