/*
 * Judges a level map by measuring it: the road pieces are reduced to lines with a thickness, and
 * the heights of the start, the finish and the stars are compared with the road's top at their z.
 * CheckText takes a map's text through one gate after another (nesting, JSON, object, template),
 * builds it under a switched-off holder and hands it to Run. Run gathers what it finds instead of
 * stopping at the first problem, so one broken piece does not hide the rest. The heights are
 * compared in world space, with z running along the road.
 */
#include "race/MapChecks.h"

#include "platform/core/ContentJson.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "race/DrawCube.h"
#include "race/FinishPointCon.h"
#include "race/GroundManager.h"
#include "race/MapInfo.h"
#include "race/StarCon.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
// A road piece as its centre line. Run adds only pieces with at least two points, and halfThick is
// what lies between the line and the road's top.
struct Piece {
    std::vector<Vector3> points; // world space, in line order
    float halfThick = 0.5f;
};

// One decimal for the messages: 12.34 reads as "12.3".
std::string Fixed(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// The road's top under z on a piece, if a piece spans z.
std::optional<float> RoadTopOn(const std::vector<Piece>& pieces, float z) {
    // Where pieces overlap in z, the first one in map order decides the height.
    for (const Piece& p : pieces)
        for (size_t i = 1; i < p.points.size(); ++i) {
            const Vector3 a = p.points[i - 1], b = p.points[i];
            const float lo = std::min(a.z, b.z), hi = std::max(a.z, b.z);
            // hi > lo leaves out segments with no length in z, which would divide by zero below.
            // From (z 10, y 2) to (z 20, y 4), z 15 gives 2 + 2 * 5 / 10 = 3, and half a thickness
            // of 0.5 makes the top 3.5.
            if (z >= lo && z <= hi && hi > lo)
                return a.y + (b.y - a.y) * (z - a.z) / (b.z - a.z) + p.halfThick;
        }
    return std::nullopt;
}

// The road's top under z: on a piece, or across the gap of a jump between two pieces.
std::optional<float> RoadTopAt(const std::vector<Piece>& pieces, float z) {
    if (std::optional<float> on = RoadTopOn(pieces, z))
        return on;
    struct End {
        float z, y;
    };
    // The nearest line point on either side of z, taken over all pieces, whatever their order in
    // the map.
    std::optional<End> before, after;
    for (const Piece& p : pieces)
        for (const Vector3& q : p.points) {
            const End e{q.z, q.y + p.halfThick};
            if (q.z < z && (!before || q.z > before->z))
                before = e;
            if (q.z > z && (!after || q.z < after->z))
                after = e;
        }
    // Before the road's first point or past its last one there is no gap to bridge, hence no
    // height.
    if (!before || !after)
        return std::nullopt;
    // A straight line between the two edges: tops of 3 at z 20 and 5 at z 30 give 3 + 2 * 6 / 10 =
    // 4.2 at z 26.
    return before->y + (after->y - before->y) * (z - before->z) / (after->z - before->z);
}
} // namespace

std::vector<MapProblem> MapChecks::Run(const GameObject& mapRoot) {
    std::vector<MapProblem> out;
    // The two kinds of problem: only an unplayable one carries a brief, a spoilt one leaves it
    // empty.
    auto unplayable = [&](std::string m, const char* brief) { out.push_back({std::move(m), true, brief}); };
    auto spoilt = [&](std::string m) { out.push_back({std::move(m), false, ""}); };

    const MapInfo* info = mapRoot.GetComponent<MapInfo>();
    if (!info) {
        unplayable("MapInfo missing: the map's root needs one (bounds, start, medal times)",
                   "it has no MapInfo");
    } else if (std::string why = GroundManager::CheckMap(&mapRoot, mapRoot.name()); !why.empty()) {
        // The root and its MapInfo are known to exist here, so CheckMap can only complain about
        // nested copies or the start. The word startPosition in its message tells the two apart,
        // so a change to that wording has to be followed here.
        unplayable(why, why.find("startPosition") != std::string::npos ? "its start lies outside the level"
                                                                       : "it holds copies of itself");
    }
    // Inactive objects are asked for as well, because CheckText builds the map under a holder that
    // is switched off.
    const FinishPointCon* finish = mapRoot.GetComponentInChildren<FinishPointCon>(true);
    if (!finish)
        unplayable("finish missing: no object of the map has a FinishPointCon", "it has no finish");

    std::vector<Piece> pieces;
    for (DrawCube* cube : mapRoot.GetComponentsInChildren<DrawCube>(true)) {
        // As the track builder does: the piece's own link, nothing else.
        const LineRenderer* line = cube->lineRenderer.Get();
        const std::string name = cube->gameObject()->name();
        if (!line) {
            unplayable(name +
                           ": its DrawCube's lineRenderer link finds no line; the race builds no road for it",
                       "a road piece has no line");
            // The broken piece is reported and left out; the height checks below go on with the
            // others.
            continue;
        }
        const int n = line->positionCount();
        if (n < 2) {
            unplayable(name + ": a line of fewer than two points (" + std::to_string(n) +
                           "); the piece has no road",
                       "a road piece has under two points");
            continue;
        }
        Piece p;
        // cubeY is used as the distance from the line up to the road's surface.
        p.halfThick = cube->cubeY;
        // A line may store its points in its own space; they are brought to world space so that
        // pieces can be compared with each other and with the stars.
        for (const Vector3& q : line->positions)
            p.points.push_back(line->useWorldSpace ? q : line->transform()->TransformPoint(q));
        pieces.push_back(std::move(p));
    }
    // Comes on top of the problems of the single pieces, if there were some.
    if (pieces.empty())
        unplayable("no road: no track piece builds a road", "it has no road");

    if (info && !pieces.empty()) {
        const Vector3 start = mapRoot.transform()->TransformPoint(info->startPosition);
        // Unlike the finish and the stars, the start needs a piece directly under it: RoadTopOn
        // gives no height over the gap of a jump, since a car standing there would fall.
        const std::optional<float> top = RoadTopOn(pieces, start.z);
        // With the top at 1.5, a start at y 1.0 is 0.5 m inside the road and one at 12.0 is 10.5 m
        // above it; from 1.5 up to 11.5 nothing is reported.
        if (!top)
            unplayable("the start (z " + Fixed(start.z) + ") is beside the road: the car falls at once",
                       "the start is beside the road");
        else if (start.y < *top)
            unplayable("the start is " + Fixed(*top - start.y) + " m inside the road at z " + Fixed(start.z),
                       "the start is inside the road");
        else if (start.y - *top > kStarReach)
            spoilt("the start is " + Fixed(start.y - *top) + " m above the road: the car drops onto it");
    }
    if (finish && !pieces.empty()) {
        const Transform* t = finish->transform();
        // Without a box the gate is taken as a single point at its own height.
        float lo = t->position().y, hi = lo;
        if (const auto* box = finish->GetComponent<BoxCollider>()) {
            // Opposite corners of the box give its lower and upper edge; a flipped or turned
            // transform can exchange them, so they are put in order.
            lo = t->TransformPoint(box->center - box->size * 0.5f).y;
            hi = t->TransformPoint(box->center + box->size * 0.5f).y;
            if (lo > hi)
                std::swap(lo, hi);
        }
        const std::string name = finish->gameObject()->name();
        const float z = t->position().z;
        // A finish over a jump's gap is measured against the line between the two road ends.
        const std::optional<float> top = RoadTopAt(pieces, z);
        // A gate may reach down into the road, as long as its upper edge is not under the top:
        // with the top at 0.5, a gate from -1 to 3 passes, and one whose lower edge is at 11
        // floats 10.5 m above.
        if (!top)
            unplayable(name + " is beside the road (z " + Fixed(z) + "): no car reaches it",
                       "the finish is beside the road");
        else if (hi < *top)
            unplayable(name + " is buried " + Fixed(*top - hi) + " m under the road's top at z " + Fixed(z),
                       "the finish is under the road");
        else if (lo - *top > kStarReach)
            spoilt(name + " floats " + Fixed(lo - *top) + " m above the road at z " + Fixed(z) +
                   ": out of reach (at most " + Fixed(kStarReach) + " m)");
    }

    const std::vector<StarCon*> stars = mapRoot.GetComponentsInChildren<StarCon>(true);
    if (stars.size() != 3)
        spoilt(std::to_string(stars.size()) + " stars: a level has three (no medal without them)");
    for (StarCon* star : stars) {
        const Vector3 p = star->transform()->position();
        const std::string name = star->gameObject()->name();
        // Stars are often meant to be taken in a jump, so a gap between pieces also gives a height
        // here. A star exactly on the top, or exactly kStarReach above it, still passes.
        const std::optional<float> top = RoadTopAt(pieces, p.z);
        if (!top) {
            spoilt(name + " is off the road (z " + Fixed(p.z) + "): unreachable");
        } else if (p.y - *top > kStarReach) {
            spoilt(name + " is " + Fixed(p.y - *top) + " m above the road at z " + Fixed(p.z) +
                   ": unreachable (at most " + Fixed(kStarReach) + " m)");
        } else if (p.y < *top) {
            spoilt(name + " is " + Fixed(*top - p.y) + " m under the road's top at z " + Fixed(p.z) +
                   ": unreachable");
        }
    }
    // The stable form keeps the order of discovery within both groups; a plain partition could
    // shuffle them.
    std::stable_partition(out.begin(), out.end(), [](const MapProblem& p) { return p.unplayable; });
    return out;
}

std::vector<MapProblem> MapChecks::CheckText(const std::string& text, const std::string& file) {
    // The depth is tested on the bare text, before a parser gets to work on it.
    if (!ContentJson::NestsWithin(text, ContentJson::kMaxDepth))
        return {{"not a map (nested deeper than any map is)", true, "nested too deep"}};
    // The reason first, in the reader's own words (line and column), as the player should see it.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // The first parse runs with exceptions off and only tells that the text is bad. A second one
    // with exceptions on is made just to get the position out of the error's message.
    if (doc.is_discarded()) {
        std::string where;
        try {
            const nlohmann::json again = nlohmann::json::parse(text);
            (void)again;
        } catch (const nlohmann::json::parse_error& e) {
            // "... parse error at line 3, column 7: ..." read as "line 3, column 7".
            const std::string what = e.what();
            const size_t at = what.find("line ");
            const size_t end = at == std::string::npos ? at : what.find(':', at);
            if (at != std::string::npos)
                where = " at " + what.substr(at, end == std::string::npos ? std::string::npos : end - at);
        }
        Debug::Log("MapChecks: " + file + ": not JSON" + where);
        return {{"not a map (the JSON breaks off" + where + ")", true, "bad JSON" + where}};
    }
    // Valid JSON such as a bare number or an array ends here.
    if (!doc.is_object())
        return {{"not a map (the file holds no JSON object)", true, "it is not a map"}};
    auto tpl = Template::Parse(text, file);
    if (!tpl)
        return {{"not a map (see the log)", true, "it is not a map"}};
    GameObject* holder = GameObject::Create("MapCheck");
    // Has to come before the map is built under it, or the map's components would wake.
    holder->SetActive(false);
    GameObject* root = Instantiate(tpl, holder->transform());
    std::vector<MapProblem> out =
        root ? Run(*root)
             : std::vector<MapProblem>{{"the map cannot be built (see the log)", true, "it cannot be built"}};
    // Takes the map down with its holder. The problems hold their own strings, so they outlive it.
    DestroyImmediate(holder);
    return out;
}

// Looks at the flag instead of taking the front, so the list need not be sorted.
std::string MapChecks::FirstUnplayable(const std::vector<MapProblem>& problems) {
    for (const MapProblem& p : problems)
        if (p.unplayable)
            return p.message;
    return {};
}

std::string MapChecks::FirstUnplayableBrief(const std::vector<MapProblem>& problems) {
    for (const MapProblem& p : problems)
        if (p.unplayable)
            return p.brief;
    return {};
}
