#pragma once
// The autopilot's search from one state of a race: a receding-horizon planner. At each step it
// tries a batch of input plans over the next couple of seconds (throttle and pitch segments,
// or pitch from the landing controller, or the frames of an earlier run), each in a forked copy
// of the process (RunInChild), so every plan starts from exactly the state the race is in
// without replaying it from the start. It keeps the first segments of the plan that scored best, drives them
// for real, and plans again from there, until the car finishes, dies or time runs out.

#include "tools/InputTrack.h"
#include "tools/autopilot/AutopilotRace.h"

#include <cstdint>
#include <random>
#include <vector>

struct PlannerTask {
    uint64_t seed = 1;
    int prefixFrames = 0;      // frames of `base` driven as they are before planning starts
    InputTrack base;           // an earlier run to start from and to keep where it does well
    double deadline = 0;       // steady-clock seconds after which the planner gives up
    bool throttleOnly = false; // plans hold the throttle on or off and never pitch the car
    int jitterFrames = 0;      // plans are tried with each segment up to this many frames late
};

struct PlannerResult {
    bool finished = false;
    bool failed = false;
    int stars = 0;
    float time = 0;
    int frames = 0;          // frames of `track`
    long long simulated = 0; // frames simulated, candidates included
    InputTrack track;
};

class Planner {
public:
    static constexpr int kSegmentFrames = 12; // 0.2 s

    explicit Planner(AutopilotRace& race) : m_race(race) {}

    PlannerResult Run(const PlannerTask& task);

private:
    enum class Mode : uint8_t { kFixed, kAuto, kBase };
    struct Segment {
        float throttle = 1;
        float pitch = 0;
        Mode mode = Mode::kAuto;
    };
    using Plan = std::vector<Segment>;
    struct Outcome {
        double score = 0;
        int frames = 0;
        bool finished = false;
    };

    void Inputs(const Segment& s, const RaceState& st, float& throttle, float& pitch) const;
    // Drives the plan here, in this process; returns the outcome. commitFrames < 0: all of it.
    Outcome Drive(const Plan& plan, int maxFrames, bool record);
    // The same in a forked child, leaving this process's race untouched.
    Outcome Evaluate(const Plan& plan);
    Segment RandomSegment();
    Plan Mutate(const Plan& plan, double rate);

    AutopilotRace& m_race;
    const PlannerTask* m_task = nullptr;
    std::mt19937_64 m_random;
    int m_horizon = 10;    // segments
    int m_candidates = 16; // plans per step
    int m_commit = 2;      // segments kept per step
    RunWatch m_watch;
    PlannerResult m_result;
};
