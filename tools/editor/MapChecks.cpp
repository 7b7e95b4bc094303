/*
 * Turns a built map into a list of problem messages. Each track piece's line becomes a world-space
 * polyline with a half thickness, and those polylines then give the height of the road's top under
 * each star, against which the star is judged. A piece with too short a line is reported and left
 * out, so the star check works only on usable road.
 */
#include "tools/editor/MapChecks.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/LineRenderer.h"
#include "race/DrawCube.h"
#include "race/FinishPointCon.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
struct Piece {
    std::vector<Vector3> points; // world space, in line order
    float halfThick = 0.5f;
};

std::string Fixed(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// The road's top under z: on a piece, or across the gap of a jump between two pieces.
std::optional<float> RoadTopAt(const std::vector<Piece>& pieces, float z) {
    struct End {
        float z, y;
    };
    // The nearest road points strictly on either side of z, over all pieces; they are used only
    // when no segment covers z.
    std::optional<End> before, after;
    for (const Piece& p : pieces) {
        for (size_t i = 1; i < p.points.size(); ++i) {
            const Vector3 a = p.points[i - 1], b = p.points[i];
            const float lo = std::min(a.z, b.z), hi = std::max(a.z, b.z);
            // hi > lo skips segments that run straight up, where b.z - a.z would be zero. The
            // first covering piece in order wins. From (z 0, y 2) to (z 10, y 4) with halfThick
            // 0.5, z 5 gives 3.5.
            if (z >= lo && z <= hi && hi > lo)
                return a.y + (b.y - a.y) * (z - a.z) / (b.z - a.z) + p.halfThick;
        }
        for (const Vector3& q : p.points) {
            const End e{q.z, q.y + p.halfThick};
            if (q.z < z && (!before || q.z > before->z))
                before = e;
            if (q.z > z && (!after || q.z < after->z))
                after = e;
        }
    }
    // Nothing on one side means z lies past an end of the road, or there are no pieces.
    if (!before || !after)
        return std::nullopt;
    return before->y + (after->y - before->y) * (z - before->z) / (after->z - before->z);
}
} // namespace

std::vector<std::string> MapChecks::Run(const GameObject& mapRoot) {
    std::vector<std::string> out;
    if (!mapRoot.GetComponent<MapInfo>())
        out.push_back("MapInfo missing: the map's root needs one (bounds, start, medal times)");
    if (!mapRoot.GetComponentInChildren<FinishPointCon>(true))
        out.push_back("finish missing: no object of the map has a FinishPointCon");

    std::vector<Piece> pieces;
    for (DrawCube* cube : mapRoot.GetComponentsInChildren<DrawCube>(true)) {
        // The cube's own reference wins; without it, a LineRenderer on the same object is used.
        const LineRenderer* line = cube->lineRenderer.Get();
        if (!line)
            line = cube->GetComponent<LineRenderer>();
        const int n = line ? line->positionCount() : 0;
        if (n < 2) {
            out.push_back(cube->gameObject()->name() + ": a line of fewer than two points (" +
                          std::to_string(n) + "); the piece has no road");
            continue;
        }
        Piece p;
        p.halfThick = cube->cubeY;
        for (const Vector3& q : line->positions)
            p.points.push_back(line->useWorldSpace ? q : line->transform()->TransformPoint(q));
        pieces.push_back(std::move(p));
    }

    const std::vector<StarCon*> stars = mapRoot.GetComponentsInChildren<StarCon>(true);
    if (stars.size() != 3)
        out.push_back(std::to_string(stars.size()) + " stars: a level has three");
    for (StarCon* star : stars) {
        const Vector3 p = star->transform()->position();
        const std::string name = star->gameObject()->name();
        const std::optional<float> top = RoadTopAt(pieces, p.z);
        // Off the road must be tested first, since top holds no value then. With top 3.5, a star
        // at y 14 is 10.5 above and fails the 10 m reach.
        if (!top) {
            out.push_back(name + " is off the road (z " + Fixed(p.z) + "): unreachable");
        } else if (p.y - *top > kStarReach) {
            out.push_back(name + " is " + Fixed(p.y - *top) + " m above the road at z " + Fixed(p.z) +
                          ": unreachable (at most " + Fixed(kStarReach) + " m)");
        } else if (p.y < *top) {
            out.push_back(name + " is " + Fixed(*top - p.y) + " m under the road's top at z " + Fixed(p.z) +
                          ": unreachable");
        }
    }
    return out;
}
