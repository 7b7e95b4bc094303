/*
 * Turns the ghost's samples into two parallel arrays, farthest distance and time, so that a
 * distance can be looked up as a time by binary search. SetGhost comes first, since it also resets
 * the player's side of the run. Step and AtStar go through Record, which subtracts the ghost's
 * time at that distance and hands the gap to Add; AtFinish skips the lookup and compares finishing
 * times.
 */
#include "race/GhostGap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void GhostGap::SetGhost(const std::vector<ReplayData>& samples, const Vector3& start, float finishTime) {
    m_startZ = start.z;
    m_finishTime = finishTime >= 0 ? finishTime : samples.empty() ? 0.0f : samples.back().time;
    m_progress.clear();
    m_times.clear();
    m_series.clear();
    m_reached = 0;
    m_lastTime = 0;
    m_nextMark = 1;
    m_started = false;
    m_hasGap = false;
    m_gap = 0;
    m_progress.reserve(samples.size());
    m_times.reserve(samples.size());
    float farthest = 0;
    for (const ReplayData& s : samples) {
        // The running maximum keeps m_progress from ever decreasing, which the binary search in
        // GhostTimeAt relies on. It starts at 0, so samples behind the start count as 0.
        farthest = std::max(farthest, Progress(s.pos));
        m_progress.push_back(farthest);
        m_times.push_back(s.time);
    }
    // A mark every 10 m of the ghost's run, a star each, the finish: kept so a race never grows
    // the series.
    m_series.reserve(static_cast<size_t>(farthest / kMarkSpacing) + 8);
}

bool GhostGap::GhostTimeAt(float distance, float& time) const {
    if (m_progress.empty() || distance > m_progress.back())
        return false;
    // Takes the first sample at or beyond the distance, so a ghost that stood still or rolled back
    // gives its earliest time there. With progress 0, 8, 12 at times 0, 1, 2, distance 10 gives i
    // = 2, t = 0.5 and a time of 1.5.
    const auto it = std::lower_bound(m_progress.begin(), m_progress.end(), distance);
    const size_t i = static_cast<size_t>(it - m_progress.begin());
    if (i == 0) {
        time = m_times[0];
        return true;
    }
    // The ghost crossed that distance between samples i - 1 and i: a straight line between them.
    const float d0 = m_progress[i - 1], d1 = m_progress[i];
    const float t = d1 > d0 ? (distance - d0) / (d1 - d0) : 1.0f;
    time = m_times[i - 1] + (m_times[i] - m_times[i - 1]) * t;
    return true;
}

bool GhostGap::Record(float distance, float time) {
    float ghost = 0;
    if (!GhostTimeAt(distance, ghost))
        return false;
    Add(distance, time - ghost);
    return true;
}

void GhostGap::Add(float distance, float gap) {
    m_gap = gap;
    m_hasGap = true;
    // A full series drops the point instead of reallocating; m_gap is still updated.
    if (m_series.size() < m_series.capacity())
        m_series.push_back({distance, m_gap});
}

bool GhostGap::Step(float time, const Vector3& pos) {
    if (!HasGhost())
        return false;
    const float now = Progress(pos);
    // The first step only sets the baseline: a car already at 23 m gets mark 3 (30 m) next and no
    // gaps for the marks behind it.
    if (!m_started) {
        m_started = true;
        m_reached = std::max(now, 0.0f);
        m_lastTime = time;
        m_nextMark = static_cast<int>(std::floor(m_reached / kMarkSpacing)) + 1;
        return false;
    }
    bool changed = false;
    // Several marks in one step only at absurd speeds; each gets the time the car crossed it.
    while (now >= static_cast<float>(m_nextMark) * kMarkSpacing) {
        const float mark = static_cast<float>(m_nextMark) * kMarkSpacing;
        // Going from 28 m at 5.00 s to 32 m at 5.02 s, the 30 m mark has t = 0.5 and is timed at
        // 5.01 s.
        const float t = now > m_reached ? (mark - m_reached) / (now - m_reached) : 1.0f;
        changed |= Record(mark, m_lastTime + (time - m_lastTime) * std::clamp(t, 0.0f, 1.0f));
        ++m_nextMark;
    }
    m_reached = std::max(m_reached, now);
    m_lastTime = time;
    return changed;
}

bool GhostGap::AtStar(float time, const Vector3& pos) {
    return HasGhost() && Record(std::max(Progress(pos), 0.0f), time);
}

bool GhostGap::AtFinish(float time, const Vector3& pos) {
    if (!HasGhost())
        return false;
    Add(std::max(Progress(pos), 0.0f), time - m_finishTime);
    return true;
}

std::string GhostGap::LabelText(float gap) {
    const long hundredths = std::lround(std::fabs(gap) * 100.0f);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%ld.%02ld", hundredths / 100, hundredths % 100);
    if (hundredths == 0)
        return std::string("\xC2\xB1") + digits; // ±0.00: level with the ghost
    return std::string(gap < 0 ? "\xE2\x88\x92" : "+") + digits;
}

Color GhostGap::LabelColor(float gap) {
    // Rounded to hundredths as in LabelText, so a gap of -0.004 is white and reads as level.
    const long hundredths = std::lround(gap * 100.0f);
    if (hundredths < 0)
        return Color(0.30f, 0.85f, 0.42f, 1); // ahead
    if (hundredths > 0)
        return Color(1.0f, 0.42f, 0.40f, 1); // behind: light enough to read on the HUD's ink
    return Color(0.96f, 0.97f, 0.98f, 1);
}
