#pragma once
// Whether a replay file's run could have happened on this level. A ghost is raced until a faster
// finish replaces it, so one that no run can beat (a finishing time of 0.001 s, NaN positions, a
// clock running backwards, a car that jumps across the level in one step) would be kept for ever:
// such a file counts as absent, like a damaged one.

#include "race/ReplayData.h"

#include <string>
#include <vector>

class MapInfo;

class ReplayCheck {
public:
    ReplayCheck() = delete;

    // No car of this game gets anywhere near this, falling included (540 km/h).
    static constexpr float kMaxSpeed = 150.0f;
    // How far outside the level's bounds a sample may be (cars fly over jumps and fall off the end).
    static constexpr float kBoundsMargin = 50.0f;
    // How far from the level's start the first sample may be.
    static constexpr float kStartDistance = 10.0f;

    // `samples` one a physics step of `step` seconds, finishing at `gameTime` on a level whose
    // finish line lies at `finishZ` (NaN when unknown). `map` may be null (then only what needs no
    // level is checked). On false, *why says what is wrong.
    static bool Plausible(const std::vector<ReplayData>& samples, float gameTime, float step,
                          const MapInfo* map, float finishZ, std::string* why);
};
