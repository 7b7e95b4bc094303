#pragma once
// Simulated players of rising skill on one level, in the game's own headless race:
//   S0 holds the throttle: full throttle, no pitch, from the start to the end of the run;
//   S1 throttle only: the autopilot's search restricted to throttle on or off, never pitching;
//   S2 a person: tries of Person (reaction delay, a person's input rate, noise on timing), each
//      with its own seed; the share that finish with three stars, the best and the median time;
//   S3 the autopilot: the level's proven run, driven again;
// and the proven run's robustness: the share of copies of it, each with every change of its
// inputs made up to 0.1 s late at random, that still finish with three stars.

#include "tools/InputTrack.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct RunOutcome {
    bool finished = false;
    bool failed = false; // crashed, fell off or stuck
    int stars = 0;
    float time = 0;
    int medal = 0; // 0 none, 1 bronze, 2 silver, 3 gold (three stars only)
    float z = 0;   // how far along the track the run ended
    bool threeStars() const { return finished && stars == 3; }
};

struct PlayersOptions {
    int chapter = 1;
    int level = 1;
    int car = 6;
    int jobs = 1;
    bool s0 = true, s1 = true, s2 = true, s3 = true, robustness = true;
    double s1Budget = 20; // wall seconds of the throttle-only search
    int tries = 20;       // the person's tries
    int copies = 50;      // delayed copies of the proven run
    int maxDelayFrames = 6;
    uint64_t seed = 1;
    std::string proven; // the proven run's inputs; "" is the level's own, beside its map
};

struct PersonTry {
    uint64_t seed = 0;
    RunOutcome outcome;
    InputTrack track;
};

struct PlayersReport {
    RunOutcome s0, s1, s3;
    InputTrack s1Track; // the best throttle-only run
    bool haveProven = false;
    std::vector<PersonTry> tries; // in seed order
    int robustCopies = 0;         // of `copies`, the ones that still took three stars
    // Seconds of CPU (this process and its children) and of wall spent on each part.
    double cpu[5] = {0, 0, 0, 0, 0}; // S0, S1, S2, S3, robustness
    long long simulatedFrames = 0;

    int ThreeStarTries() const;
    // The fastest three-star try, or null.
    const PersonTry* BestTry() const;
    // The median time of the three-star tries (the lower middle one of an even count); 0 when
    // there are none.
    float MedianTime() const;
};

class Players {
public:
    // Rates the level: every part asked for in the options. False with a message when the level,
    // the car or the proven run cannot be had.
    static bool Rate(const PlayersOptions& options, PlayersReport& report, std::string& error);

    // The person's seed for try `index`.
    static uint64_t TrySeed(uint64_t seed, int index) {
        return seed * 1000 + static_cast<uint64_t>(index) + 1;
    }
};
