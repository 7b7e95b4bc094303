#pragma once
// The live time gap to the ghost: at every 10 m of track and at each star, the player's time
// minus the ghost's when it was at the same distance, read from the ghost file's samples (a
// time and a position for every step). Distance is progress along the track's direction (world
// z) from the start: the farthest point reached so far, so rolling back and driving on again
// passes no mark twice. Below 0 the player is ahead of the ghost.

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "race/ReplayData.h"

#include <string>
#include <vector>

class GhostGap {
public:
    static constexpr float kMarkSpacing = 10.0f; // metres between marks

    struct Point {
        float distance; // metres from the start
        float gap;      // seconds, player minus ghost
    };

    // The ghost's run, in step order, and its finishing time (the file's "GameTime"; below 0:
    // its last sample's); no samples (no ghost) gives no gaps at all.
    void SetGhost(const std::vector<ReplayData>& samples, const Vector3& start, float finishTime = -1);
    bool HasGhost() const { return !m_progress.empty(); }
    // The time at which the ghost first reached that distance, between its two samples around
    // it; false past the farthest point the ghost reached.
    bool GhostTimeAt(float distance, float& time) const;

    // One racing step of the player: the race clock and the car's position. True when a mark
    // was passed and the gap changed.
    bool Step(float time, const Vector3& pos);
    // A star picked up (the car's position at that moment); true when the gap changed.
    bool AtStar(float time, const Vector3& pos);
    // The finish; the last point of the series: the two finishing times apart. The ghost's run
    // ended at this same line, but its last sample may lie a little short of where the player's
    // car crossed it, so the distance alone would find no ghost time. True when the gap changed.
    bool AtFinish(float time, const Vector3& pos);

    bool hasGap() const { return m_hasGap; }
    float gap() const { return m_gap; }
    // Every gap taken this run, in track order: the results screen's plot.
    const std::vector<Point>& series() const { return m_series; }

    // What the HUD shows: "−0.42" ahead (a true minus sign), "+1.10" behind, to the hundredth.
    static std::string LabelText(float gap);
    // Green ahead, red behind, white when level to the hundredth.
    static Color LabelColor(float gap);

private:
    bool Record(float distance, float time);
    void Add(float distance, float gap);
    float Progress(const Vector3& pos) const { return pos.z - m_startZ; }

    std::vector<float> m_progress; // the ghost's farthest distance up to each sample
    std::vector<float> m_times;
    float m_startZ = 0;
    float m_finishTime = 0; // the ghost's
    float m_reached = 0;    // the player's farthest distance so far
    float m_lastTime = 0;   // the player's clock at the previous step
    int m_nextMark = 1;     // the next mark to pass, in multiples of kMarkSpacing
    bool m_started = false;
    bool m_hasGap = false;
    float m_gap = 0;
    std::vector<Point> m_series;
};
