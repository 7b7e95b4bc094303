#pragma once
// Checks a submitted run by driving its inputs again in the game's own race, headless: it is
// verified only when the car reaches the finish on the last input step with the stars and the
// time the run claims, and its replay is the replay of that drive. Anything else is rejected,
// with the reason. One verifier drives one race at a time (the engine is one per process).

#include "server/RecordStore.h"

#include <map>
#include <string>

class RunVerifier {
public:
    struct LevelFacts {
        std::string mapHash;
        int maxSteps = 0;
    };

    // Reads what runs are checked against from the game's assets: every shipped level (its map
    // digest and longest run) and every car (its template digest). Call it before anything
    // else runs an engine; false with a reason when the assets hold no level.
    bool Load(std::string& error);

    // Read-only after Load: safe from any thread.
    const LevelFacts* Level(const std::string& level) const;
    int MaxSteps(int chapter, int level) const;
    const std::map<std::string, LevelFacts>& levels() const { return m_levels; }

    // Drives the run again; never throws.
    Verdict Verify(const NewRun& run) const;

private:
    Verdict Drive(const NewRun& run, int chapter, int level) const;

    std::map<std::string, LevelFacts> m_levels; // by "C-L"
    std::map<int, std::string> m_cars;          // template digest by car number
};
