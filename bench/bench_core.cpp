// Engine core costs: instantiating a template, posting bus events, an empty frame.

#include "foundation/OrnEvents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflector.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
// Has one reflected field of each of several kinds, so instantiating covers numbers, a vector, a
// string and an object reference.
class BenchPart : public Component {
public:
    float speed = 0;
    int count = 0;
    Vector3 offset;
    std::string label;
    Ref<GameObject> partner;
    // Not reflected, so templates cannot set it; it gives OnPing a small visible effect.
    int hits = 0;
    void OnPing() { ++hits; }
    static void Reflect(Reflector& r) {
        r.Field("speed", &BenchPart::speed);
        r.Field("count", &BenchPart::count);
        r.Field("offset", &BenchPart::offset);
        r.Field("label", &BenchPart::label);
        r.Field("partner", &BenchPart::partner);
    }
};

// A root with 199 descendants in rows of ten, each with a component and a reference to its row's head.
std::string TwoHundredObjects() {
    // Builds the rows as JSON text. Every part names its own row's head in "partner", so the
    // references have to be resolved within the new tree.
    std::string rows;
    for (int r = 0; r < 20; ++r) {
        std::string kids;
        for (int k = 0; k < 9; ++k)
            kids += std::string(k ? "," : "") + R"({"name": "p)" + std::to_string(k) +
                    R"(", "transform": {"position": [0, 1, 2]}, "components": [{"type": "BenchPart", "speed": 2.5, "count": 3, "offset": [1, 2, 3], "label": "x", "partner": {"ref": "row)" +
                    std::to_string(r) + R"("}}]})";
        rows += std::string(r ? "," : "") + R"({"name": "row)" + std::to_string(r) +
                R"(", "components": [{"type": "BenchPart"}], "children": [)" + kids + "]}";
    }
    // 1 root + 20 rows + 180 parts = 201; drop one part to make it exactly 200.
    rows.erase(rows.rfind(",{\"name\": \"p8\""), std::string::npos);
    // The cut ran to the end of the text and took the last row's closing brackets with it, so they
    // are put back here.
    rows += "]}";
    return R"({"name": "root", "children": [)" + rows + "]}";
}

// Registers BenchPart before any template that names it is parsed. The caller must hold the
// returned engine for as long as it uses game objects.
std::unique_ptr<Engine> MakeEngine() {
    Debug::SetEchoToStderr(false);
    ComponentRegistry::Register<BenchPart>("BenchPart");
    EngineOptions o;
    o.assetsPath = GHOSTRIDGE_SOURCE_ASSETS;
    o.openLogFile = false;
    return std::make_unique<Engine>(o);
}
} // namespace

static void BM_Instantiate200ObjectTemplate(benchmark::State& state) {
    auto engine = MakeEngine();
    // Parsed once, outside the loop, so only Instantiate is timed.
    auto tpl = Template::Parse(TwoHundredObjects(), "bench.json");
    if (!tpl) {
        state.SkipWithError("template did not parse");
        return;
    }
    for (auto _ : state) {
        GameObject* go = Instantiate(tpl);
        benchmark::DoNotOptimize(go);
        // Destroying the tree is kept out of the time, yet done on each pass so that objects do
        // not pile up and slow later ones.
        state.PauseTiming();
        DestroyImmediate(go);
        state.ResumeTiming();
    }
    state.counters["objects"] = 200;
}
BENCHMARK(BM_Instantiate200ObjectTemplate)->Unit(benchmark::kMicrosecond);

static void BM_PostEvent(benchmark::State& state) {
    auto engine = MakeEngine();
    auto& bus = OrnEvents::Instance();
    std::vector<BenchPart*> parts;
    for (int i = 0; i < state.range(0); ++i) {
        auto* p = GameObject::Create("l")->AddComponent<BenchPart>();
        // Each listener is a component on its own object, and all of them listen to the same event
        // name.
        bus.AddAction("N_Bench", p, &BenchPart::OnPing);
        parts.push_back(p);
    }
    for (auto _ : state)
        bus.PostEvent("N_Bench");
    state.counters["listeners"] = static_cast<double>(state.range(0));
    // The rate is calls per second, and inverting it gives seconds per call. With 1000 listeners,
    // 1000 posts in 0.005 s are a million calls, so the counter holds 5e-9, that is 5 ns.
    state.counters["ns_per_listener"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PostEvent)->Arg(10)->Arg(1000);

// No module is added and no scene is loaded here, so this is the engine's own cost per frame.
static void BM_EmptySceneFrame(benchmark::State& state) {
    auto engine = MakeEngine();
    for (auto _ : state)
        engine->Frame(1.0 / 60.0);
}
BENCHMARK(BM_EmptySceneFrame);

BENCHMARK_MAIN();
