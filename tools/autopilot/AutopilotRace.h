#pragma once
// One race of the real game, headless, for the autopilot: the race scene of a level with a car,
// stepped one frame (one physics step) at a time with the driver's two axes set before each
// frame, exactly as a gamepad player drives it. It also knows the road's profile and the stars,
// so a search can tell how far a run got and whether a star is still to be had.

#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"
#include "race/HeadlessRace.h"

#include <memory>
#include <string>
#include <vector>

class StarCon;

struct RaceState {
    bool started = false;
    bool finished = false; // reached the finish
    bool failed = false;   // crashed or fell off
    int stars = 0;
    int missedStars = 0; // left behind uncollected: this run can no longer take all three
    float time = 0;      // the race clock
    Vector3 position;
    Vector3 velocity;
    float pitch = 0; // nose-up angle, radians
    float spin = 0;  // nose-up rate, radians a second
    bool grounded = false;
    bool frontGrounded = false;
    float speed = 0; // km/h
};

class AutopilotRace {
public:
    AutopilotRace();
    ~AutopilotRace();
    AutopilotRace(const AutopilotRace&) = delete;
    AutopilotRace& operator=(const AutopilotRace&) = delete;

    // Builds the engine and loads the level's race scene; false with a message when the level
    // or the car does not exist. dataDir holds the player's replays and preferences ("" keeps
    // the preferences in memory and writes no replay).
    bool Open(int chapter, int level, int car, const std::string& dataDir, std::string& error);
    // A map file raced in the level's slot instead of the level's own map ("" for none): every
    // race opened afterwards, in this process and the planners it forks, drives it.
    static void SetMapFile(std::string file) { s_mapFile = std::move(file); }
    void Close();

    // One frame with these axis values.
    void Step(float throttle, float pitch);
    RaceState State() const;
    int frame() const { return m_frame; }

    // The pitch a careful driver would give: in the air, turn to meet the road where the car
    // will come down; on the ground, push the nose down only when the car rears up.
    float AutoPitch(const RaceState& s) const;
    // Road slope (radians, positive uphill) around z, 0 where there is no road.
    float SlopeAt(float z) const;
    // Where a body thrown from (y, z) with velocity (vy, vz) meets the road again.
    float LandingZ(float y, float z, float vy, float vz) const;
    float finishZ() const { return m_finishZ; }
    float maxZ() const { return m_maxZ; }

private:
    void SampleRoad();
    float HeightAt(float z) const;

    HeadlessRace m_race;
    int m_frame = 0;
    float m_z0 = 0;
    float m_maxZ = 0;
    float m_finishZ = 0;
    std::vector<float> m_heights; // road height every kStep metres, NaN over gaps
    struct Star {
        Ref<StarCon> star;
        float z = 0;
    };
    std::vector<Star> m_stars; // the stars of the player's road
    static inline std::string s_mapFile;
};
