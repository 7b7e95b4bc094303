#pragma once
// Authoring aid on a track piece: edits the points of the piece's line in the level editor
// (reset, scale, move, copy a run of points, bend a segment into an arc) with a live preview
// of the arc while the piece is selected. Nothing in a race calls it; the track mesh is built
// from whatever the line holds when the level runs.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

#include <string>
#include <vector>

class LineRenderer;
class Reflector;

class MapLineConfig : public Component {
public:
    bool isShowlineIndex = false;

    bool isEnableScale = false;
    float positionScale = 1;
    bool scaleObjPos = true;

    bool isEnableMove = false;
    Vector3 positionMove;

    bool isEnableCopy = false;
    int copyFrom = 0;
    int copyTo = 0;
    int copyAt = 0;

    bool editorCircle = false;
    bool center_clockwise = false;
    bool points_clockwise = false;
    int circleFrom = 0;
    float circleRaidus = 1;
    Vector3 centerOffSet;
    int circlePoint = 10;
    std::vector<Vector3> circlePoints; // the latest preview's arc points, in the line's space

    // The editor's section headings, in field order.
    static constexpr const char* kScaleHeading = "配置整体坐标缩放参数";
    static constexpr const char* kMoveHeading = "配置整体坐标移动参数";
    static constexpr const char* kCopyHeading = "复制坐标点";
    static constexpr const char* kCircleHeading = "配置圆弧参数";
    static constexpr int kMaxCirclePoints = 256;

    void Awake() override;
    void OnDrawGizmosSelected() override;

    void ResetLine();
    void ApplyScale();
    void ApplyMove();
    // False, with a log line naming the bad index, when the range or the target lies outside
    // the line; nothing changes then and the section stays armed.
    bool ApplyCopy();
    void ApplyCircle();
    // Why the copy indices would be refused; "" when they are valid.
    std::string CopyRangeError() const;

    std::vector<Vector3> LinePositions() const;
    static float SignedAngle(const Vector3& from, const Vector3& to);

    // Recomputes circlePoints (and clamps circleFrom and circleRaidus) and draws the arc;
    // what the selected-object preview runs.
    void PreviewCircle();

    static void Reflect(Reflector& r);

private:
    LineRenderer* TargetLine(); // null, with the log line, when the object has no line
    Vector3 ToWorld(const LineRenderer& line, const Vector3& p) const;
};
