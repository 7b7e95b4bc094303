#pragma once
// The autopilot's coordinator: holds the race at its start, runs one planner per core in forked
// processes (the engine is one per process), hands each a task (a fresh search, or a search
// that keeps the start of the best run so far and tries to improve the rest), collects their
// runs, prints progress and keeps the best: all three stars first, then the fastest time.

#include "tools/InputTrack.h"

#include <string>

struct AutopilotOptions {
    int chapter = 1;
    int level = 1;
    int car = 6;
    double budget = 60; // wall seconds of search
    int jobs = 1;       // planners at once
    uint64_t seed = 1;
    bool quiet = false;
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
};

class Autopilot {
public:
    // Searches; false with a message when the level or car cannot be raced.
    static bool Search(const AutopilotOptions& options, AutopilotRun& best, std::string& error);
    // Drives a track once in a fresh race. With ghostFile set, the game's own replay writer
    // saves the run and the file is copied there.
    static bool Play(int chapter, int level, const InputTrack& track, const std::string& ghostFile,
                     AutopilotRun& result, std::string& error);
};
