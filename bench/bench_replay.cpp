// Saving and loading a replay of one minute (3600 samples) to and from memory, next to
// nlohmann::json's BSON writer and reader on the same data and a plain memcpy of our byte
// count (the floor). Prints nlohmann/ours for save, load, and load plus reading every field
// the way the ghost car does.
#include "platform/core/JSONBinary.h"
#include "platform/core/JSONNode.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 3600;
const char* const kKeys[8] = {"pos_x", "pos_y", "pos_z", "rot_x", "rot_y", "rot_z", "showTail", "time"};

struct Data {
    JSONNode tree;
    nlohmann::json json;
    std::string ours;
    std::vector<std::uint8_t> bson;
};

const Data& TheData() {
    static const Data data = [] {
        Data d;
        d.tree = JSONNode::Object();
        d.tree.Add("CarID", JSONNode::Int(3));
        JSONNode samples = JSONNode::Array();
        samples.Reserve(kSamples);
        // A car driving up and down hills: the position and pitch vary every step, x and the
        // other two angles stay 0 as the car only moves in the y-z plane.
        for (int i = 0; i < kSamples; ++i) {
            const float t = static_cast<float>(i + 1) / 60.0f;
            JSONNode s = JSONNode::Object();
            s.Reserve(8);
            s.AppendEntry("pos_x", JSONNode::Float(0.0f));
            s.AppendEntry("pos_y",
                          JSONNode::Float(1.2f + 3.7f * std::sin(t * 0.9f) + 0.8f * std::sin(t * 3.1f)));
            s.AppendEntry("pos_z", JSONNode::Float(t * 23.417f + 0.31f * std::sin(t * 5.0f)));
            s.AppendEntry("rot_x", JSONNode::Float(-28.0f * std::cos(t * 0.9f) + 4.3f * std::sin(t * 7.0f)));
            s.AppendEntry("rot_y", JSONNode::Float(0.0f));
            s.AppendEntry("rot_z", JSONNode::Float(0.0f));
            s.AppendEntry("showTail", JSONNode::Bool((i / 90) % 2 == 0));
            s.AppendEntry("time", JSONNode::Float(t));
            samples.Append(std::move(s));
        }
        d.tree.Add("PosData", std::move(samples));
        d.tree.Add("GameTime", JSONNode::Float(static_cast<float>(kSamples) / 60.0f));

        // The same values in nlohmann's tree.
        d.json["CarID"] = d.tree["CarID"].AsInt();
        d.json["GameTime"] = d.tree["GameTime"].AsFloat();
        nlohmann::json& array = d.json["PosData"] = nlohmann::json::array();
        for (int i = 0; i < kSamples; ++i) {
            const JSONNode& s = d.tree["PosData"][i];
            nlohmann::json o;
            for (const char* key : kKeys) {
                if (std::strcmp(key, "showTail") == 0) {
                    o[key] = s[key].AsBool();
                } else {
                    o[key] = s[key].AsFloat();
                }
            }
            array.push_back(std::move(o));
        }
        std::string error;
        JSONBinary::SaveToBinary(d.tree, &d.ours, &error);
        d.bson = nlohmann::json::to_bson(d.json);
        return d;
    }();
    return data;
}

void BM_SaveOurs(benchmark::State& state) {
    const Data& d = TheData();
    std::string out;
    std::string error;
    for (auto _ : state) {
        JSONBinary::SaveToBinary(d.tree, &out, &error);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

void BM_SaveNlohmannBson(benchmark::State& state) {
    const Data& d = TheData();
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        out.clear();
        nlohmann::json::to_bson(d.json, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

void BM_LoadOurs(benchmark::State& state) {
    const Data& d = TheData();
    for (auto _ : state) {
        JSONParseResult r = JSONBinary::LoadFromBinary(d.ours);
        benchmark::DoNotOptimize(r.node.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.ours.size()));
}

void BM_LoadNlohmannBson(benchmark::State& state) {
    const Data& d = TheData();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::from_bson(d.bson);
        benchmark::DoNotOptimize(j.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bson.size()));
}

void BM_LoadReadOurs(benchmark::State& state) {
    const Data& d = TheData();
    for (auto _ : state) {
        JSONParseResult r = JSONBinary::LoadFromBinary(d.ours);
        const JSONNode& samples = r.node["PosData"];
        float sum = 0.0f;
        for (int i = 0; i < samples.Count(); ++i) {
            const JSONNode& s = samples[i];
            sum += s["pos_x"].AsFloat() + s["pos_y"].AsFloat() + s["pos_z"].AsFloat() + s["rot_x"].AsFloat() +
                   s["rot_y"].AsFloat() + s["rot_z"].AsFloat() + s["time"].AsFloat() +
                   (s["showTail"].AsBool() ? 1.f : 0.f);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_LoadReadNlohmannBson(benchmark::State& state) {
    const Data& d = TheData();
    for (auto _ : state) {
        const nlohmann::json j = nlohmann::json::from_bson(d.bson);
        const nlohmann::json& samples = j["PosData"];
        float sum = 0.0f;
        for (const nlohmann::json& s : samples) {
            sum += s["pos_x"].get<float>() + s["pos_y"].get<float>() + s["pos_z"].get<float>() +
                   s["rot_x"].get<float>() + s["rot_y"].get<float>() + s["rot_z"].get<float>() +
                   s["time"].get<float>() + (s["showTail"].get<bool>() ? 1.f : 0.f);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_MemcpyFloor(benchmark::State& state) {
    const Data& d = TheData();
    std::string out(d.ours.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), d.ours.data(), d.ours.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.ours.size()));
}

BENCHMARK(BM_SaveOurs);
BENCHMARK(BM_SaveNlohmannBson);
BENCHMARK(BM_LoadOurs);
BENCHMARK(BM_LoadNlohmannBson);
BENCHMARK(BM_LoadReadOurs);
BENCHMARK(BM_LoadReadNlohmannBson);
BENCHMARK(BM_MemcpyFloor);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // With --benchmark_repetitions the median stands for the run.
            if (run.run_type == Run::RT_Iteration) {
                nanoseconds.emplace(run.run_name.str(), run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                nanoseconds[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    // Each iteration builds a tree of ~2 MB and frees it. By default glibc hands the freed top
    // of the heap back to the system and the next iteration page-faults it in again, which
    // then dominates what is measured (for both sides, by an amount that depends on the order
    // the benchmarks run in). A running game keeps its heap, so keep it here too;
    // --malloc-trim measures with glibc's default instead.
    bool trim = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--malloc-trim") == 0) {
            trim = true;
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            break;
        }
    }
    if (!trim) {
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const Data& d = TheData();
    std::printf("\nmalloc trimming %s\n", trim ? "on (glibc default)" : "off (steady heap)");
    std::printf("replay of %d samples: ours %zu bytes, BSON %zu bytes\n", kSamples, d.ours.size(),
                d.bson.size());
    const auto ratio = [&](const char* what, const char* ours, const char* theirs) {
        const auto a = reporter.nanoseconds.find(ours);
        const auto b = reporter.nanoseconds.find(theirs);
        if (a != reporter.nanoseconds.end() && b != reporter.nanoseconds.end() && a->second > 0) {
            std::printf("%-10s nlohmann/ours = %.2fx  (ours %.0f us, nlohmann %.0f us)\n", what,
                        b->second / a->second, a->second / 1000.0, b->second / 1000.0);
        }
    };
    ratio("save", "BM_SaveOurs", "BM_SaveNlohmannBson");
    ratio("load", "BM_LoadOurs", "BM_LoadNlohmannBson");
    ratio("load+read", "BM_LoadReadOurs", "BM_LoadReadNlohmannBson");
    const auto floor = reporter.nanoseconds.find("BM_MemcpyFloor");
    if (floor != reporter.nanoseconds.end()) {
        std::printf("memcpy floor: %.1f us\n", floor->second / 1000.0);
    }
    return 0;
}
