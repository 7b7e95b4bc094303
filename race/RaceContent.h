#pragma once
// Facts about the shipped levels and cars that a submitted run is checked against: the digest
// of a map's or a car's template file (a run recorded on other content cannot be driven again
// the same), a level's medal times, and how long a run of it may be to be sent at all.

#include <string>
#include <vector>

class RaceContent {
public:
    RaceContent() = delete;

    // The largest replay file a run may be sent with: about 190 s of race.
    static constexpr int kMaxReplayBytes = 1 << 20;

    // SHA-256 (hex) of the template file behind a resource path; "" when there is none.
    static std::string TemplateDigest(const std::string& resourcePath);
    // The level's medal times, slowest first, from its map's MapInfo; empty without a map.
    static std::vector<float> MedalTimes(int chapter, int level);
    // The most physics steps a run of the level may take to be sent: three times its slowest
    // medal time, and never more than a replay of kMaxReplayBytes holds. 0 without a map.
    static int MaxSteps(int chapter, int level);
    // Steps whose replay stays within kMaxReplayBytes (92 bytes a sample, a few for the rest).
    static constexpr int kMaxReplaySteps = (kMaxReplayBytes - 64) / 92;
};
