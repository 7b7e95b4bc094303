#include "race/ReplayCheck.h"

#include "race/MapInfo.h"

#include <cmath>

namespace {
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Fail(std::string* why, std::string reason) {
    if (why != nullptr)
        *why = std::move(reason);
    return false;
}
} // namespace

bool ReplayCheck::Plausible(const std::vector<ReplayData>& samples, float gameTime, float step,
                            const MapInfo* map, float finishZ, std::string* why) {
    if (samples.empty())
        return Fail(why, "it holds no samples");
    if (!std::isfinite(gameTime) || gameTime <= 0)
        return Fail(why, "its \"GameTime\" is not a time a run can take");
    // One sample a physics step from the start to the finish: the run took at least as long as its
    // samples (give or take a step, as the clock may tick before or after the sample in a step).
    const double counted = static_cast<double>(samples.size()) * step;
    if (gameTime < counted - 3.0 * step - 1e-3 * counted)
        return Fail(why, "its \"GameTime\" " + std::to_string(gameTime) + " s is shorter than its " +
                             std::to_string(samples.size()) + " samples");
    // And no car gets from the start to the finish faster than kMaxSpeed.
    if (map != nullptr && std::isfinite(finishZ) &&
        gameTime < std::fabs(finishZ - map->startPosition.z) / kMaxSpeed)
        return Fail(why, "its \"GameTime\" " + std::to_string(gameTime) +
                             " s is faster than any car can drive the level");
    for (size_t i = 0; i < samples.size(); ++i) {
        const ReplayData& s = samples[i];
        if (!Finite(s.pos) || !Finite(s.rotation) || !std::isfinite(s.time))
            return Fail(why, "sample " + std::to_string(i) + " is not a number");
        if (s.time < 0)
            return Fail(why, "sample " + std::to_string(i) + " lies before the start");
        if (i > 0) {
            const ReplayData& before = samples[i - 1];
            if (s.time < before.time)
                return Fail(why, "its clock runs backwards at sample " + std::to_string(i));
            if (Vector3::Distance(s.pos, before.pos) > kMaxSpeed * step)
                return Fail(why, "the car jumps at sample " + std::to_string(i));
        }
        if (map != nullptr && (s.pos.z < map->minZ - kBoundsMargin || s.pos.z > map->maxZ + kBoundsMargin ||
                               s.pos.y < map->minY - kBoundsMargin || s.pos.y > map->maxY + kBoundsMargin ||
                               std::fabs(s.pos.x - map->startPosition.x) > kBoundsMargin))
            return Fail(why, "sample " + std::to_string(i) + " lies outside the level");
    }
    if (map != nullptr) {
        const Vector3& first = samples.front().pos;
        if (std::hypot(first.y - map->startPosition.y, first.z - map->startPosition.z) > kStartDistance)
            return Fail(why, "it does not start at the level's start");
    }
    return true;
}
