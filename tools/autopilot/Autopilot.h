#pragma once
// The autopilot's coordinator: holds the race at its start, runs one planner per core in forked
// processes (the engine is one per process), hands each a task (a fresh search, or a search
// that keeps the start of the best run so far and tries to improve the rest), collects their
// runs, prints progress and keeps the best: all three stars first, then the fastest time.

#include "tools/InputTrack.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

struct AutopilotOptions {
    int chapter = 1;
    int level = 1;
    int car = 6;
    double budget = 60; // wall seconds of search (see Autopilot::SearchGoesOn)
    int jobs = 1;       // planners at once
    uint64_t seed = 1;
    bool quiet = false;
    bool throttleOnly = false; // search the throttle alone, never pitching the car
    // Keep only three-star finishes of which at least this share of delayed copies (Robustness)
    // still take three stars; 0 keeps the fastest, however knife-edge.
    double robust = 0;
    // A run to start from (another car's proven run, say): planners follow it where it works.
    InputTrack start;
};

struct AutopilotRun {
    bool finished = false;
    int stars = 0;
    float time = 0;
    InputTrack track;
    long long simulated = 0; // frames simulated by all processes
    double wallSeconds = 0;
    int tasks = 0;
    int robustCopies = -1; // of Autopilot::kRobustCopies, when the search counted them
};

class AutopilotRace;

class Autopilot {
public:
    // The robustness of a run: how many of 50 copies with each change of its inputs up to 0.1 s
    // late (seeded with 1) still take three stars.
    static constexpr int kRobustCopies = 50;
    static constexpr int kRobustDelayFrames = 6;
    static constexpr uint64_t kRobustSeed = 1;

    // The budget is wall time, but what it buys must not hang on how busy the machine is: when it
    // ends with no three-star finish yet, the search goes on until it has one or has simulated as
    // much race as the budget buys on an idle machine (kIdleSpeed times real time a core), and
    // never past kMostOverBudget times the budget of wall time.
    static constexpr double kIdleSpeed = 800;
    static constexpr double kMostOverBudget = 10;
    // Whether the search launches another planner at steady-clock second `now`, of a search whose
    // budget started at `started`; planners take a moment, so none starts in its last half second.
    static bool SearchGoesOn(double now, double started, double budget, int jobs, bool threeStars,
                             long long simulatedFrames) {
        if (now < started + budget - 0.5)
            return true;
        const double work = budget * jobs * kIdleSpeed * 60.0; // frames of race
        return !threeStars && static_cast<double>(simulatedFrames) < work &&
               now < started + budget * kMostOverBudget;
    }

    // A copy of the track with each change of its inputs made 0..maxDelay frames late at random
    // (a change never overtakes the next one), and its last inputs held maxDelay frames longer.
    static InputTrack Delayed(const InputTrack& track, std::mt19937_64& random, int maxDelay);
    // How many of `copies` delayed copies of the track (seeded with `seed`) still finish with
    // three stars, each in a copy of `race` forked where it stands (its start), `jobs` at once.
    // The track with its short runs of inputs merged into their neighbours wherever the run still
    // finishes with three stars no slower than `slowest`, each tried in a copy of `race` forked
    // where it stands (its start).
    static InputTrack Simplify(AutopilotRace& race, const InputTrack& track, float slowest);
    static int Robustness(AutopilotRace& race, const InputTrack& track, int copies, int maxDelay,
                          uint64_t seed, int jobs);

    // Searches; false with a message when the level or car cannot be raced.
    static bool Search(const AutopilotOptions& options, AutopilotRun& best, std::string& error);
    // Drives a track once in a fresh race. With ghostFile set, the game's own replay writer
    // saves the run and the file is copied there.
    // With trace set, prints the car's state every 0.1 s there.
    static bool Play(int chapter, int level, const InputTrack& track, const std::string& ghostFile,
                     AutopilotRun& result, std::string& error, std::FILE* trace = nullptr);
    // A new empty folder of this process under the system's temporary folder, for the replays
    // and preferences the races write (never the player's own data folder).
    static std::string TempFolder(const std::string& what);
};
