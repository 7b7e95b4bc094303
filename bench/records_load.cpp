// The records server under load, on the loopback interface, and what verifying a run costs.
//   records_load --verify ROUNDS
//       drives the proven run of every level ROUNDS times through the server's verifier in this
//       process: CPU time per run, runs per core-second (the sizing figure of docs/server.md)
//   records_load --server URL [--clients 200] [--seconds 60]
//       that many simulated players for that long, each in a loop of a mix of requests (one in
//       ten a submission of a real run, two in ten a replay download, the rest a level's top
//       ten with the player's rank): requests a second, p50 and p99 latency per kind, and, after
//       the load, whether every run the server acknowledged is there. bench/records_load.sh runs
//       it against SQLite and PostgreSQL.
// Bounded: it stops by itself after the given time; nothing here runs in CI.

#include "app/components/GameComponents.h"
#include "platform/core/Debug.h"
#include "platform/input/Input.h"
#include "race/CarManager.h"
#include "race/GameCon.h"
#include "race/HeadlessRace.h"
#include "server/Requests.h"
#include "server/RunVerifier.h"
#include "services/OrnRecords.h"
#include "tools/InputTrack.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// level is filled in first, so when driving fails the value still names its run, with an empty
// body and 0 seconds.
struct Proven {
    std::string level;
    std::string body;
    float raceSeconds = 0;
};

// The autopilot's proven run of a level, driven as a player drives it and made into the
// submission the game sends.
Proven DriveProven(int c, int l) {
    Proven p;
    p.level = std::to_string(c) + "-" + std::to_string(l);
    InputTrack track;
    std::string error;
    if (!track.LoadFile(std::string(GHOSTRIDGE_SOURCE_ASSETS) + "/MapObject/Map/Map" + std::to_string(c) +
                            "_" + std::to_string(l) + ".inputs",
                        error)) {
        std::cerr << error << "\n";
        return p;
    }
    RegisterAllComponents();
    HeadlessRace race;
    if (!race.Open(c, l, track.carId, "", error)) {
        std::cerr << error << "\n";
        return p;
    }
    GameCon* gc = race.race();
    // The 600 extra steps give a run that is still going at the end of the track time to finish,
    // and put a bound on one that never does.
    for (int f = 0; f < track.FrameCount() + 600; ++f) {
        const InputRun in = track.At(f);
        Input::SetAnalogAxis("Vertical", in.throttle);
        Input::SetAnalogAxis("Horizontal", in.pitch);
        race.Step();
        // f > 0 lets the first step pass with isStartGame still false; from the second step on, a
        // false value means the race is over.
        if (gc->isFailed || (f > 0 && !gc->isStartGame))
            break;
    }
    // The axes belong to Input and not to this race, so without the reset the last throttle and
    // pitch could carry into the next level driven.
    Input::SetAnalogAxis("Vertical", 0.0f);
    Input::SetAnalogAxis("Horizontal", 0.0f);
    OrnRecords::FinishedRun run;
    run.chapter = c;
    run.level = l;
    run.car = track.carId;
    run.stars = gc->starNumber;
    run.time = gc->gameTime;
    run.inputs = gc->carManager->runInputs;
    run.root = gc->carManager->replayData;
    run.samples = gc->carManager->replayDatas;
    p.body = OrnRecords::BuildSubmission(run, error);
    p.raceSeconds = gc->gameTime;
    return p;
}

// CPU seconds used by the calling thread; waiting and work on other threads are left out. Only the
// difference between two calls on one thread has a meaning.
double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Drives the 32 levels once, then puts the same bodies through the verifier in each round, so the
// cost of driving stays out of the figures.
int VerifyBench(int rounds) {
    RunVerifier verifier;
    std::string error;
    if (!verifier.Load(error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::vector<Proven> runs;
    for (int c = 1; c <= 4; ++c)
        for (int l = 1; l <= 8; ++l)
            runs.push_back(DriveProven(c, l));
    double cpu = 0, race = 0;
    int verified = 0, total = 0;
    const auto wall0 = Clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const Proven& p : runs) {
            // Decoding is done before the clock is read, so cpu holds only the time spent inside
            // Verify. The callback gives the decoder the verifier's step limit for a level.
            const auto s = Requests::DecodeSubmission(
                p.body, [&](const Requests::LevelId& l) { return verifier.MaxSteps(l.chapter, l.level); },
                error);
            if (!s) {
                std::cerr << p.level << ": " << error << "\n";
                continue;
            }
            const double t0 = ThreadCpu();
            const Verdict v = verifier.Verify(s->run);
            cpu += ThreadCpu() - t0;
            race += p.raceSeconds;
            ++total;
            verified += v.verified ? 1 : 0;
            if (!v.verified)
                std::cerr << p.level << ": rejected: " << v.reason << "\n";
        }
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    std::printf("verification: %d runs (%d verified) of %.0f s of racing in %.2f s of CPU (%.2f s wall)\n",
                total, verified, race, cpu, wall);
    // With ROUNDS 10 there are 320 runs; if they took 16 s of CPU, that is 50 ms a run and 20 runs
    // per core-second. The last figure divides game time by CPU time.
    std::printf("  %.1f ms of CPU a run, %.1f runs per core-second, %.0f s of race per CPU second\n",
                1000.0 * cpu / total, total / cpu, race / cpu);
    return verified == total ? 0 : 1;
}

// The values index micros, errors and kKindNames, so the names must keep this order; kKinds comes
// last and is the number of kinds.
enum Kind { kSubmit, kReplay, kTop, kKinds };
const char* const kKindNames[] = {"submission", "replay download", "top ten"};

// Each thread writes only its own log, so no lock is needed, and the main thread reads them after
// the join. micros holds the successful requests alone.
struct ClientLog {
    std::vector<double> micros[kKinds];
    int errors[kKinds] = {};
    std::vector<int64_t> acked;
};

// Reorders v but keeps the values it holds, so it can be called again on the same vector; an empty
// v gives 0.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty())
        return 0;
    // The index is p times the size, rounded down: 5 values and p 0.5 give 2, the median; 50
    // values and p 0.99 give 49, the largest. The min keeps p 1 inside the vector.
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
    return v[i];
}

// Each client sends its next request only after the last one ended, so a slow server lowers the
// request rate. The runs are driven first, on one thread, because Input and GameCon are shared by
// the whole process.
int LoadTest(const std::string& host, int port, int clients, int seconds) {
    std::vector<Proven> runs;
    for (int l = 1; l <= 8; ++l)
        runs.push_back(DriveProven(1, l));
    std::vector<std::string> levels;
    for (int c = 1; c <= 4; ++c)
        for (int l = 1; l <= 8; ++l)
            levels.push_back(std::to_string(c) + "-" + std::to_string(l));

    std::mutex replayMutex;
    std::vector<int64_t> verifiedRuns; // replays to download, refreshed by the clients
    std::atomic<bool> stop{false};
    // Sized before the threads start and not resized later, since each thread keeps a reference to
    // its element.
    std::vector<ClientLog> logs(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            ClientLog& log = logs[static_cast<size_t>(c)];
            httplib::Client http(host, port);
            http.set_keep_alive(true);
            http.set_tcp_nodelay(true);
            // A server silent for 30 s fails the request. Threads look at stop only between
            // requests, so without a limit the join could hang.
            http.set_read_timeout(30);
            // The fixed seeds, 1, 7920, 15839 and so on, give each client its own sequence of
            // draws, the same in every run of the test.
            std::mt19937 random(static_cast<unsigned>(c) * 7919u + 1);
            const auto made = http.Post("/v1/players", json{{"name", "load" + std::to_string(c)}}.dump(),
                                        "application/json");
            if (!made || made->status != 201)
                return;
            const std::string token = json::parse(made->body)["token"];
            const std::string player = token.substr(0, 16);
            while (!stop) {
                const int roll = std::uniform_int_distribution<int>(0, 99)(random);
                const Kind kind = roll < 10 ? kSubmit : roll < 30 ? kReplay : kTop;
                const auto t0 = Clock::now();
                bool ok = false;
                if (kind == kSubmit) {
                    const Proven& p = runs[std::uniform_int_distribution<size_t>(0, runs.size() - 1)(random)];
                    const auto r = http.Post("/v1/runs", {{"Authorization", "Bearer " + token}}, p.body,
                                             "application/json");
                    // 202 means taken in, not yet judged; the id is kept for the check after the
                    // load. r is tested first because it is empty when no answer came.
                    ok = r && r->status == 202;
                    if (ok)
                        log.acked.push_back(json::parse(r->body)["run"].get<int64_t>());
                } else if (kind == kReplay) {
                    int64_t id = 0;
                    {
                        const std::lock_guard lock(replayMutex);
                        if (!verifiedRuns.empty())
                            id = verifiedRuns[std::uniform_int_distribution<size_t>(0, verifiedRuns.size() -
                                                                                           1)(random)];
                    }
                    // 0 stands for an empty list. This turn then asks for the levels and collects
                    // the run of each record, and its time counts as a replay download.
                    if (id == 0) {
                        const auto r = http.Get("/v1/levels");
                        ok = r && r->status == 200;
                        if (ok) {
                            std::vector<int64_t> found;
                            for (const json& l : json::parse(r->body)["levels"])
                                if (!l["record"].is_null())
                                    found.push_back(l["record"]["run"].get<int64_t>());
                            const std::lock_guard lock(replayMutex);
                            if (!found.empty())
                                verifiedRuns = found;
                        }
                    } else {
                        const auto r = http.Get("/v1/runs/" + std::to_string(id) + "/replay");
                        ok = r && r->status == 200 && r->body.size() > 1000;
                    }
                } else {
                    const std::string& level =
                        levels[std::uniform_int_distribution<size_t>(0, levels.size() - 1)(random)];
                    const auto r = http.Get("/v1/levels/" + level + "/records?limit=10&player=" + player);
                    ok = r && r->status == 200;
                }
                const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                if (ok)
                    log.micros[kind].push_back(us);
                else
                    ++log.errors[kind];
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (std::thread& t : threads)
        t.join();
    // Requests under way at the stop still finish and are logged, so the time is taken after the
    // join and the rates cover all of it.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    std::vector<int64_t> acked;
    int errors = 0;
    std::printf("load: %d clients for %.1f s\n", clients, elapsed);
    for (int k = 0; k < kKinds; ++k) {
        std::vector<double> v;
        int e = 0;
        for (ClientLog& log : logs) {
            v.insert(v.end(), log.micros[k].begin(), log.micros[k].end());
            e += log.errors[k];
        }
        all.insert(all.end(), v.begin(), v.end());
        errors += e;
        const size_t n = v.size();
        std::printf("  %-16s %8zu ok %5d failed %8.1f/s  p50 %7.2f ms  p99 %7.2f ms\n", kKindNames[k], n, e,
                    static_cast<double>(n) / elapsed, Percentile(v, 0.5) / 1000, Percentile(v, 0.99) / 1000);
    }
    for (ClientLog& log : logs)
        acked.insert(acked.end(), log.acked.begin(), log.acked.end());
    std::printf("  %-16s %8zu ok %5d failed %8.1f/s  p50 %7.2f ms  p99 %7.2f ms\n", "all", all.size(), errors,
                static_cast<double>(all.size()) / elapsed, Percentile(all, 0.5) / 1000,
                Percentile(all, 0.99) / 1000);

    // Every acknowledged run is there, pending or judged.
    httplib::Client http(host, port);
    size_t lost = 0;
    for (int64_t id : acked) {
        const auto r = http.Get("/v1/runs/" + std::to_string(id));
        lost += r && r->status == 200 ? 0 : 1;
    }
    std::printf("  acknowledged runs: %zu, lost: %zu\n", acked.size(), lost);
    // Has no effect on the exit code, which depends on lost runs alone; a cpu of 0 prints a rate
    // of 0 instead of dividing by it.
    if (const auto s = http.Get("/v1/status"); s && s->status == 200) {
        const json j = json::parse(s->body);
        const double runsDone = j["verifier"]["runs"].get<double>();
        const double cpu = j["verifier"]["cpuSeconds"].get<double>();
        std::printf("  verifier during the load: %.0f runs in %.1f s of CPU (%.1f runs per core-second); "
                    "runs now %s\n",
                    runsDone, cpu, cpu > 0 ? runsDone / cpu : 0.0, j["runs"].dump().c_str());
    }
    return lost == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    Debug::SetEchoToStderr(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string server;
    int clients = 200, seconds = 60, rounds = 0;
    // Options are read in pairs of name and value; unknown pairs are passed over. atoi gives 0 for
    // text that is no number, and clamp raises that to 1.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--server")
            server = args[i + 1];
        else if (args[i] == "--clients")
            clients = std::clamp(std::atoi(args[i + 1].c_str()), 1, 1000);
        else if (args[i] == "--seconds")
            seconds = std::clamp(std::atoi(args[i + 1].c_str()), 1, 600);
        else if (args[i] == "--verify")
            rounds = std::clamp(std::atoi(args[i + 1].c_str()), 1, 100);
    }
    // rounds is 0 unless --verify was given, because clamp keeps a given value at 1 or more;
    // --verify therefore wins over --server.
    if (rounds > 0)
        return VerifyBench(rounds);
    const size_t colon = server.rfind(':');
    if (server.rfind("http://", 0) != 0 || colon == std::string::npos || colon < 7) {
        std::cerr << "usage: records_load --verify ROUNDS | --server http://HOST:PORT [--clients N] "
                     "[--seconds S]\n";
        return 2;
    }
    return LoadTest(server.substr(7, colon - 7), std::atoi(server.c_str() + colon + 1), clients, seconds);
}
