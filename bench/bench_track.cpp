// Building a track piece's box-strip mesh from its polyline.

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "race/DrawCube.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Times repeated rebuilds of one DrawCube from the same polyline; the engine, the object and the
// points are set up once, outside the measured loop.
static void BM_BuildTrackMesh(benchmark::State& state) {
    Debug::SetEchoToStderr(false);
    EngineOptions o;
    o.openLogFile = false;
    Engine engine(o);
    auto* cube = GameObject::Create("piece")->AddComponent<DrawCube>();
    std::vector<Vector3> line;
    const int n = static_cast<int>(state.range(0));
    // x stays 0, y swings between -4 and 4, and z advances 2 per point, so 1000 points end at z =
    // 1998.
    for (int i = 0; i < n; ++i)
        line.emplace_back(0.0f, 4.0f * std::sin(static_cast<float>(i) * 0.05f), 2.0f * static_cast<float>(i));
    for (auto _ : state) {
        cube->BuildFromPoints(line);
        benchmark::DoNotOptimize(cube->mesh()->vertices.data());
        // The clock stops here so that clearing the log isn't counted as build time.
        state.PauseTiming();
        Debug::ClearLines(); // the builder logs a line a point, as the track tools expect
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(n);
    // Three indices make one triangle.
    state.counters["triangles"] = static_cast<double>(cube->mesh()->triangles.size() / 3);
}
BENCHMARK(BM_BuildTrackMesh)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
