/*
 * Edits the points of the LineRenderer on the same object: scales them, moves them, copies a range
 * or inserts an arc. The Apply methods change the line's positions in place and clear their own
 * switch when done; without a renderer they return early and leave it set. The arc takes two
 * steps: PreviewCircle draws it and fills circlePoints, then ApplyCircle inserts those points.
 * Circle work happens in the yz plane, with x as the axis of turning.
 */
#include "tools/MapLineConfig.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflector.h"
#include "platform/core/Transform.h"
#include "platform/render/Gizmos.h"
#include "platform/render/LineRenderer.h"
#include "tools/OrnVector3Slerp.h"

#include <algorithm>
#include <cmath>

void MapLineConfig::Reflect(Reflector& r) {
    r.Field("isShowlineIndex", &MapLineConfig::isShowlineIndex);
    r.Field("isEnableScale", &MapLineConfig::isEnableScale);
    r.Field("positionScale", &MapLineConfig::positionScale);
    r.Field("scaleObjPos", &MapLineConfig::scaleObjPos);
    r.Field("isEnableMove", &MapLineConfig::isEnableMove);
    r.Field("positionMove", &MapLineConfig::positionMove);
    r.Field("isEnableCopy", &MapLineConfig::isEnableCopy);
    r.Field("copyFrom", &MapLineConfig::copyFrom);
    r.Field("copyTo", &MapLineConfig::copyTo);
    r.Field("copyAt", &MapLineConfig::copyAt);
    r.Field("editorCircle", &MapLineConfig::editorCircle);
    r.Field("center_clockwise", &MapLineConfig::center_clockwise);
    r.Field("points_clockwise", &MapLineConfig::points_clockwise);
    r.Field("circleFrom", &MapLineConfig::circleFrom);
    r.Field("circleRaidus", &MapLineConfig::circleRaidus);
    r.Field("centerOffSet", &MapLineConfig::centerOffSet);
    r.Field("circlePoint", &MapLineConfig::circlePoint);
    r.Method("ResetLine", &MapLineConfig::ResetLine);
    r.Method("ApplyScale", &MapLineConfig::ApplyScale);
    r.Method("ApplyMove", &MapLineConfig::ApplyMove);
    r.Method("ApplyCircle", &MapLineConfig::ApplyCircle);
}

void MapLineConfig::Awake() {
    if (!GetComponent<LineRenderer>())
        gameObject()->AddComponent<LineRenderer>();
}

LineRenderer* MapLineConfig::TargetLine() {
    LineRenderer* line = GetComponent<LineRenderer>();
    if (!line)
        Debug::LogDeveloper("非目标对象~~");
    return line;
}

// Returns a copy, so changing the result does not touch the line.
std::vector<Vector3> MapLineConfig::LinePositions() const {
    const LineRenderer* line = GetComponent<LineRenderer>();
    return line ? line->positions : std::vector<Vector3>{};
}

// The sign comes from the x part of the cross product, so it suits vectors in the yz plane: from
// +y to +z is a positive quarter turn, from +z to +y a negative one. Parallel and opposite vectors
// count as positive.
float MapLineConfig::SignedAngle(const Vector3& from, const Vector3& to) {
    return Vector3::Angle(from, to) * (Vector3::Cross(from, to).x < 0 ? -1.0f : 1.0f);
}

// Adds a missing renderer instead of giving up as the Apply methods do. Two points are the fewest
// PreviewCircle can work with.
void MapLineConfig::ResetLine() {
    LineRenderer* line = GetComponent<LineRenderer>();
    if (!line)
        line = gameObject()->AddComponent<LineRenderer>();
    line->positions = {Vector3(0, 0, 0), Vector3(0, 0, 5)};
    points_clockwise = false;
    editorCircle = false;
    center_clockwise = false;
}

// Scales about the origin of the points' own space, and repeated calls multiply: doubling twice
// gives four times the size. With scaleObjPos the object's offset from its parent grows by the
// same factor.
void MapLineConfig::ApplyScale() {
    LineRenderer* line = TargetLine();
    if (!line)
        return;
    for (Vector3& p : line->positions)
        p *= positionScale;
    if (scaleObjPos)
        transform()->SetLocalPosition(transform()->localPosition() * positionScale);
    isEnableScale = false;
    Debug::LogDeveloper("应用成功::" + gameObject()->name());
}

// Shifts the points only; the object's transform stays put.
void MapLineConfig::ApplyMove() {
    LineRenderer* line = TargetLine();
    if (!line)
        return;
    for (Vector3& p : line->positions)
        p += positionMove;
    isEnableMove = false;
    Debug::LogDeveloper("应用成功::" + gameObject()->name());
}

// A missing line counts as 0 points, so the first check already refuses it. copyFrom and copyTo
// must name existing points, but copyAt may equal the count, which means append: with 4 points,
// copyAt 4 is fine and copyTo 4 is not.
std::string MapLineConfig::CopyRangeError() const {
    const LineRenderer* line = GetComponent<LineRenderer>();
    const int count = line ? line->positionCount() : 0;
    const std::string span = "the line has " + std::to_string(count) + " points";
    if (copyFrom < 0 || copyFrom >= count)
        return "copyFrom " + std::to_string(copyFrom) + " is not a point of the line (" + span + ")";
    if (copyTo < 0 || copyTo >= count)
        return "copyTo " + std::to_string(copyTo) + " is not a point of the line (" + span + ")";
    if (copyFrom > copyTo)
        return "copyFrom " + std::to_string(copyFrom) + " comes after copyTo " + std::to_string(copyTo);
    if (copyAt < 0 || copyAt > count)
        return "copyAt " + std::to_string(copyAt) + " is outside 0.." + std::to_string(count) + " (" + span +
               ")";
    return {};
}

bool MapLineConfig::ApplyCopy() {
    LineRenderer* line = TargetLine();
    if (!line)
        return false;
    if (const std::string error = CopyRangeError(); !error.empty()) {
        Debug::Log("copy refused on " + gameObject()->name() + ": " + error + "; nothing changed");
        return false;
    }
    std::vector<Vector3>& pts = line->positions;
    // Copied out first because a vector cannot insert a range of its own elements. copyTo is
    // included, hence the + 1: points A B C D with copyFrom 1, copyTo 2 and copyAt 4 become A B C
    // D B C.
    const std::vector<Vector3> run(pts.begin() + copyFrom, pts.begin() + copyTo + 1);
    pts.insert(pts.begin() + copyAt, run.begin(), run.end());
    isEnableCopy = false;
    Debug::LogDeveloper("应用成功::" + gameObject()->name());
    return true;
}

// Inserts what the last PreviewCircle left in circlePoints, between point circleFrom and the next
// one. If the preview made no points, the line stays as it is but editorCircle is still cleared.
void MapLineConfig::ApplyCircle() {
    LineRenderer* line = TargetLine();
    if (!line)
        return;
    std::vector<Vector3>& pts = line->positions;
    // The preview clamped circleFrom; clamp again in case the line changed since.
    const int at = std::clamp(circleFrom + 1, 0, static_cast<int>(pts.size()));
    pts.insert(pts.begin() + at, circlePoints.begin(), circlePoints.end());
    editorCircle = false;
}

// Used for drawing only; the points stored in circlePoints stay in the line's own space.
Vector3 MapLineConfig::ToWorld(const LineRenderer& line, const Vector3& p) const {
    return line.useWorldSpace ? p : transform()->TransformPoint(p);
}

void MapLineConfig::PreviewCircle() {
    // Cleared before the early returns, so a line that is too short leaves no old arc for
    // ApplyCircle to insert.
    circlePoints.clear();
    const LineRenderer* line = GetComponent<LineRenderer>();
    if (!line || line->positionCount() < 2)
        return;
    const std::vector<Vector3>& pts = line->positions;
    // Stops at size - 2 so that the point after circleFrom exists. The corrected value is written
    // back to the field, as is the radius below.
    circleFrom = std::clamp(circleFrom, 0, static_cast<int>(pts.size()) - 2);
    const Vector3 p0 = pts[static_cast<size_t>(circleFrom)];
    const Vector3 p1 = pts[static_cast<size_t>(circleFrom) + 1];
    const Vector3 mid = (p0 + p1) * 0.5f;
    const Vector3 chord = p1 - p0;
    // Both choices are at right angles to the chord in the yz plane, on opposite sides. For a
    // chord of (0, 0, 4), center_clockwise gives (0, -1, 0) and otherwise (0, 1, 0).
    const Vector3 dir = center_clockwise ? Vector3(0, -chord.z, chord.y).normalized()
                                         : Vector3(0, chord.z, -chord.y).normalized();
    const float h = chord.magnitude() * 0.5f;
    // A circle through both points needs a radius of at least half the chord. With a chord of 6
    // and radius 5, the centre lies sqrt(25 - 9) = 4 from the midpoint; at radius 3 it is the
    // midpoint itself.
    circleRaidus = std::max(h, circleRaidus);
    const Vector3 centre = mid + dir * std::sqrt(std::max(0.0f, circleRaidus * circleRaidus - h * h));

    Gizmos::color = Color::blue;
    Gizmos::DrawSphere(ToWorld(*line, centre), 0.1f);
    Gizmos::DrawLine(ToWorld(*line, centre), ToWorld(*line, p0));
    Gizmos::DrawLine(ToWorld(*line, centre), ToWorld(*line, p1));
    Gizmos::color = Color::green;
    Gizmos::DrawWireSphere(ToWorld(*line, centre), circleRaidus);

    // Keeps the shifted centre at the same x as the circle's centre. The blue and green shapes
    // show the circle before the offset, the red sphere the centre the arc really uses.
    centerOffSet.x = 0;
    const Vector3 c2 = centre + centerOffSet;
    Gizmos::color = Color::red;
    Gizmos::DrawSphere(ToWorld(*line, c2), 0.1f);
    const Vector3 from = p0 - c2, to = p1 - c2;
    if (circlePoint < 1)
        return;
    for (int i = 1; i <= circlePoint; ++i) {
        // Dividing by circlePoint + 1 leaves out both ends, which are already points of the line:
        // 3 points fall at 0.25, 0.5 and 0.75.
        const float t = static_cast<float>(i) / static_cast<float>(circlePoint + 1);
        const Vector3 q = c2 + OrnVector3Slerp::Slerp(from, to, t, points_clockwise);
        // Arc points are put at x = 0 whatever the x of the line's own points.
        const Vector3 arc(0, q.y, q.z);
        Gizmos::DrawSphere(ToWorld(*line, arc), 0.1f);
        circlePoints.push_back(arc);
    }
}

void MapLineConfig::OnDrawGizmosSelected() {
    if (editorCircle)
        PreviewCircle();
}
