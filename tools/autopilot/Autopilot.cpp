#include "tools/autopilot/Autopilot.h"

#include "platform/core/Application.h"
#include "tools/autopilot/AutopilotRace.h"
#include "tools/autopilot/ForkPool.h"
#include "tools/autopilot/Planner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
double Now() {
    return ForkPool::Now();
}

// True when r should replace a. Equal stars and equal time give false, so the earlier run stays.
bool Better(const AutopilotRun& a, const PlannerResult& r) {
    // Only finishes count; more stars first, then the time.
    if (!r.finished)
        return false;
    if (!a.finished)
        return true;
    if (r.stars != a.stars)
        return r.stars > a.stars;
    return r.time < a.time;
}

// Writes one header line, then the track's own text. The frame count is left out, since Decode
// gets it from the track.
std::string Encode(const PlannerResult& r) {
    std::ostringstream out;
    out.precision(9); // a float's every bit survives the text
    out << "result " << r.finished << ' ' << r.failed << ' ' << r.stars << ' ' << r.time << ' ' << r.simulated
        << '\n'
        << r.track.ToText();
    return out.str();
}

// On false, r may be partly filled, so the caller must drop it.
bool Decode(const std::string& text, PlannerResult& r) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word) || word != "result")
        return false;
    int finished = 0, failed = 0;
    if (!(in >> finished >> failed >> r.stars >> r.time >> r.simulated))
        return false;
    r.finished = finished != 0;
    r.failed = failed != 0;
    const size_t nl = text.find('\n');
    std::string error;
    if (nl == std::string::npos || !r.track.Parse(std::string_view(text).substr(nl + 1), error))
        return false;
    r.frames = r.track.FrameCount();
    return true;
}

} // namespace

std::string Autopilot::TempFolder(const std::string& what) {
    const fs::path dir =
        fs::temp_directory_path() / ("ghostridge-autopilot-" + std::to_string(getpid()) + "-" + what);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir.string();
}

bool Autopilot::Search(const AutopilotOptions& o, AutopilotRun& best, std::string& error) {
    const double start = Now();
    const std::string work = TempFolder("search");
    AutopilotRace race;
    // Preferences stay in memory; the replays the finishes write land in the worker's folder.
    Application::SetPersistentDataPath(work);
    if (!race.Open(o.chapter, o.level, o.car, "", error))
        return false;
    // The budget is the search's: opening the race is not part of it.
    const double searchStart = Now();
    const double deadline = searchStart + o.budget;
    const double lastDeadline = searchStart + o.budget * kMostOverBudget;
    bool overBudget = false; // searching on past the budget for a first three-star finish
    const std::string label = std::to_string(o.chapter) + "-" + std::to_string(o.level);
    std::mt19937_64 random(o.seed);
    best = AutopilotRun{};
    best.track.carId = o.car;
    PlannerResult deepest; // the furthest run that did not finish, to restart from
    ForkPool pool(o.jobs);

    // With a robustness asked for, a three-star finish counts only when enough delayed copies of
    // it still take three stars: a few copies sort out most knife-edge runs cheaply, then the
    // full count (the same copies the simulated players drive) decides.
    AutopilotRun fallback; // the fastest three-star finish that was not robust enough
    auto robustEnough = [&](const InputTrack& track, int& copies) {
        copies = -1;
        if (o.robust <= 0)
            return true;
        const int screen = 10;
        const int quick = Robustness(race, track, screen, kRobustDelayFrames, o.seed + 1, o.jobs);
        if (quick < std::ceil(o.robust * screen) - 2)
            return false;
        copies = Robustness(race, track, kRobustCopies, kRobustDelayFrames, kRobustSeed, o.jobs);
        return copies >= std::ceil(o.robust * kRobustCopies);
    };

    auto nextTask = [&](std::string& what) {
        PlannerTask task;
        task.seed = random();
        task.base.carId = o.car;
        task.throttleOnly = o.throttleOnly;
        // A robust run is wanted: plans are tried with late hands.
        task.jitterFrames = o.robust > 0 ? kRobustDelayFrames : 0;
        std::uniform_real_distribution<double> u(0.0, 1.0);
        what = "fresh";
        // The three-star run to improve on: the best, else the most robust of the rest.
        const AutopilotRun* three = best.finished && best.stars == 3           ? &best
                                    : fallback.finished && fallback.stars == 3 ? &fallback
                                                                               : nullptr;
        if (three && u(random) < 0.75) {
            task.base = three->track;
            task.prefixFrames = static_cast<int>(u(random) * std::max(0, three->track.FrameCount() - 60));
            what = "improve from " + std::to_string(task.prefixFrames / 60) + " s";
        } else if (!best.finished && deepest.frames > 120 && u(random) < 0.6) {
            task.base = deepest.track;
            task.prefixFrames =
                std::max(0, deepest.frames - std::uniform_int_distribution<int>(30, 360)(random));
            what = "retry from " + std::to_string(task.prefixFrames / 60) + " s";
        } else if (!best.finished && o.start.FrameCount() > 0 && u(random) < 0.7) {
            task.base = o.start;
            task.base.carId = o.car;
            what = "from the start run";
        } else if (best.finished && best.stars < 3 && u(random) < 0.5) {
            task.base = best.track;
            task.prefixFrames = static_cast<int>(u(random) * std::max(0, best.track.FrameCount() - 60));
            what = "stars from " + std::to_string(task.prefixFrames / 60) + " s";
        }
        // Past the budget a planner drives its run to its end: any three-star finish will do.
        task.deadline = overBudget ? lastDeadline : deadline;
        return task;
    };

    auto finished = [&](const std::string& what, const std::string& text) {
        PlannerResult r;
        if (!Decode(text, r))
            return;
        best.simulated += r.simulated;
        ++best.tasks;
        if (Better(best, r)) {
            int copies = -1;
            if (r.stars < 3 || robustEnough(r.track, copies)) {
                best.finished = true;
                best.stars = r.stars;
                best.time = r.time;
                best.track = r.track;
                best.robustCopies = copies;
            } else if (r.stars == 3 && (!fallback.finished || r.time < fallback.time)) {
                fallback.finished = true;
                fallback.stars = r.stars;
                fallback.time = r.time;
                fallback.track = r.track;
                fallback.robustCopies = copies;
            }
        }
        if (!r.finished && r.frames > deepest.frames)
            deepest = r;
        if (o.quiet)
            return;
        const double wall = Now() - start;
        std::printf("[autopilot] %s car %d %5.1f s  task %d (%s): %s %.2f s %d stars | best %s  "
                    "%.0fx real time a core\n",
                    label.c_str(), o.car, wall, best.tasks, what.c_str(),
                    r.finished ? "finish"
                    : r.failed ? "dead"
                               : "stopped",
                    r.time, r.stars,
                    best.finished ? (std::to_string(best.time).substr(0, 6) + " s " +
                                     std::to_string(best.stars) + " stars")
                                        .c_str()
                                  : "none",
                    best.simulated / 60.0 / (wall * o.jobs));
        std::fflush(stdout);
    };

    if (o.start.FrameCount() > 0) {
        // The start run, as it is, is a candidate like any planner's.
        InputTrack start = o.start;
        start.carId = o.car;
        const RunEnd end = RunInChild(RunEnd{}, [&] { return race.DriveTrack(start); });
        if (end.state.finished && !end.dead) {
            if (!start.runs.empty() && end.frames > start.FrameCount())
                start.runs.back().frames += end.frames - start.FrameCount();
            PlannerResult r;
            r.finished = true;
            r.stars = end.state.stars;
            r.time = end.state.time;
            r.track = start;
            r.frames = start.FrameCount();
            finished("the start run", Encode(r));
        }
    }
    auto threeStars = [&] {
        return (best.finished && best.stars == 3) || (fallback.finished && fallback.stars == 3);
    };
    while (true) {
        pool.WaitForSlot();
        const double now = Now();
        if (!SearchGoesOn(now, searchStart, o.budget, o.jobs, threeStars(), best.simulated))
            break;
        if (!overBudget && now >= deadline - 0.5) {
            overBudget = true;
            if (!o.quiet)
                std::printf("[autopilot] %s car %d: the budget is spent with no three-star finish yet, "
                            "searching on for one\n",
                            label.c_str(), o.car);
        }
        std::string what;
        const PlannerTask task = nextTask(what);
        const bool launched = pool.Launch(
            [&, task](int slot) {
                const std::string dir = work + "/w" + std::to_string(slot);
                std::error_code ec;
                fs::create_directories(dir, ec);
                Application::SetPersistentDataPath(dir);
                Planner planner(race);
                return Encode(planner.Run(task));
            },
            [&, what](const std::string& text) { finished(what, text); });
        if (!launched)
            break;
    }
    // Planners stop by themselves at the deadline; one that hangs is stopped there. Past the
    // budget, the ones still driving are not waited for once the search has ended.
    if (overBudget)
        pool.Wait(Now(), 0);
    else
        pool.Wait(deadline);
    if (!(best.finished && best.stars == 3) && fallback.finished) {
        // Nothing robust enough: the fastest of the rest, with its robustness.
        best.finished = true;
        best.stars = fallback.stars;
        best.time = fallback.time;
        best.track = fallback.track;
        best.robustCopies =
            Robustness(race, best.track, kRobustCopies, kRobustDelayFrames, kRobustSeed, o.jobs);
    }
    if (o.robust > 0 && best.finished && best.stars == 3) {
        // Fewer changes of the inputs, fewer chances for late hands to spoil the run.
        InputTrack plain = Simplify(race, best.track, best.time + 0.3f);
        const int copies = Robustness(race, plain, kRobustCopies, kRobustDelayFrames, kRobustSeed, o.jobs);
        if (copies > best.robustCopies) {
            const RunEnd end = RunInChild(RunEnd{}, [&] { return race.DriveTrack(plain); });
            best.time = end.state.time;
            best.track = plain;
            best.robustCopies = copies;
        }
    }
    best.wallSeconds = Now() - start;
    race.Close();
    std::error_code ec;
    fs::remove_all(work, ec);
    return true;
}

InputTrack Autopilot::Delayed(const InputTrack& track, std::mt19937_64& random, int maxDelay) {
    InputTrack out;
    out.carId = track.carId;
    std::uniform_int_distribution<int> late(0, std::max(0, maxDelay));
    // Where each run starts, each change moved later; the first run starts on the first frame.
    std::vector<int> starts;
    int at = 0;
    for (const InputRun& r : track.runs) {
        int start = at == 0 ? 0 : at + late(random);
        if (!starts.empty())
            start = std::max(start, starts.back() + 1);
        starts.push_back(start);
        at += r.frames;
    }
    const int end = std::max(at + std::max(0, maxDelay), starts.empty() ? 0 : starts.back() + 1);
    for (size_t i = 0; i < track.runs.size(); ++i) {
        const int next = i + 1 < starts.size() ? starts[i + 1] : end;
        out.runs.push_back({next - starts[i], track.runs[i].throttle, track.runs[i].pitch});
    }
    return out;
}

InputTrack Autopilot::Simplify(AutopilotRace& race, const InputTrack& track, float slowest) {
    InputTrack out = track;
    // A track that finishes no slower than `slowest`, made long enough to reach its finish.
    auto good = [&](InputTrack& t) {
        const RunEnd end = RunInChild(RunEnd{}, [&] { return race.DriveTrack(t); });
        if (!(end.state.finished && end.state.stars == 3 && end.state.time <= slowest))
            return false;
        if (!t.runs.empty() && end.frames > t.FrameCount())
            t.runs.back().frames += end.frames - t.FrameCount();
        return true;
    };
    // Short runs first taken into the run before them, then into the one after.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 1; i + 1 < out.runs.size(); ++i) {
            if (out.runs[i].frames >= 24)
                continue;
            InputTrack t = out;
            const InputRun& from = pass == 0 ? t.runs[i - 1] : t.runs[i + 1];
            t.runs[i].throttle = from.throttle;
            t.runs[i].pitch = from.pitch;
            InputTrack joined;
            joined.carId = t.carId;
            for (const InputRun& r : t.runs)
                for (int f = 0; f < r.frames; ++f)
                    joined.Add(r.throttle, r.pitch);
            if (good(joined)) {
                out = joined;
                --i; // the runs moved up
            }
        }
    return out;
}

int Autopilot::Robustness(AutopilotRace& race, const InputTrack& track, int copies, int maxDelay,
                          uint64_t seed, int jobs) {
    const std::string work = TempFolder("robustness");
    std::mt19937_64 random(seed);
    int good = 0;
    ForkPool pool(jobs);
    for (int i = 0; i < copies; ++i) {
        const InputTrack copy = Delayed(track, random, maxDelay);
        pool.Launch(
            [&, copy](int slot) {
                // A finish saves a replay: each copy racing at once writes into its own folder.
                const std::string dir = work + "/w" + std::to_string(slot);
                std::error_code ec;
                fs::create_directories(dir, ec);
                Application::SetPersistentDataPath(dir);
                const RunEnd end = race.DriveTrack(copy);
                return std::string(end.state.finished && end.state.stars == 3 ? "3" : "0");
            },
            [&](const std::string& text) { good += text == "3" ? 1 : 0; });
    }
    pool.Wait();
    std::error_code ec;
    fs::remove_all(work, ec);
    return good;
}

bool Autopilot::Play(int chapter, int level, const InputTrack& track, const std::string& ghostFile,
                     AutopilotRun& result, std::string& error, std::FILE* trace) {
    const std::string work = TempFolder("play");
    AutopilotRace race;
    // A fresh player: no replay of their own, so the finish is saved by the game's writer, into
    // a folder of our own (never the player's real data folder).
    if (!race.Open(chapter, level, track.carId, work, error))
        return false;
    result = AutopilotRun{};
    result.track = track;
    const int frames = track.FrameCount();
    RaceState s;
    for (int f = 0; f < frames; ++f) {
        const InputRun r = track.At(f);
        race.Step(r.throttle, r.pitch);
        s = race.State();
        if (trace && (f % 6 == 0 || s.finished || s.failed))
            std::fprintf(
                trace,
                "frame %5d  %6.2f s  z %7.1f  y %6.2f (road %6.2f)  %5.1f km/h  pitch %4.0f (slope %4.0f)  "
                "spin %5.2f  %s  keys %5.2f %5.2f  stars %d%s\n",
                f, s.time, s.position.z, s.position.y, race.RoadHeight(s.position.z), s.speed,
                s.pitch * 57.2958f, race.SlopeAt(s.position.z) * 57.2958f, s.spin,
                s.grounded ? (s.frontGrounded ? "ground" : "rear  ") : "air   ", r.throttle, r.pitch, s.stars,
                s.failed     ? "  FAILED"
                : s.finished ? "  FINISHED"
                             : "");
        if (s.finished || s.failed)
            break;
    }
    // Let the end of the frame save what the finish wrote.
    race.Step(0, 0);
    result.finished = s.finished;
    result.stars = s.stars;
    result.time = s.time;
    result.simulated = race.frame();
    race.Close();
    if (!ghostFile.empty()) {
        const fs::path written =
            fs::path(work) / "Editor" / "Replay" /
            ("Replay_" + std::to_string(chapter) + "_" + std::to_string(level) + ".json");
        std::error_code ec;
        if (!s.finished || !fs::is_regular_file(written, ec)) {
            error = "the run did not finish, so the game saved no replay";
            fs::remove_all(work, ec);
            return false;
        }
        fs::create_directories(fs::path(ghostFile).parent_path(), ec);
        fs::copy_file(written, ghostFile, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = ghostFile + ": " + ec.message();
            fs::remove_all(work, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return true;
}
