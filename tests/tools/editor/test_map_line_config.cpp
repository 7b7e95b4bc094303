// The track line editor's commands and arc preview, and the arc interpolation under it.

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Gizmos.h"
#include "platform/render/LineRenderer.h"
#include "tools/MapLineConfig.h"
#include "tools/OrnVector3Slerp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Each test gets a fresh engine and one piece named Road0 whose command component is driven
// directly, by setting its fields, calling a command and then reading the line's positions, the
// switches and the debug log. The engine is made before the object, and log echo is off while a
// test runs.
class LineConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        EngineOptions o;
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        piece = GameObject::Create("Road0");
        config = piece->AddComponent<MapLineConfig>();
        // Nothing here adds a LineRenderer by hand: adding MapLineConfig has to bring one along,
        // since the next statement dereferences the result without a check.
        line = piece->GetComponent<LineRenderer>();
        line->useWorldSpace = false;
    }
    // The echo setting is static and outlives the fixture, so it is put back for whatever test
    // runs next in the process.
    void TearDown() override { Debug::SetEchoToStderr(true); }
    static void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
    std::unique_ptr<Engine> engine;
    // The three raw pointers are borrowed. The fixture never deletes them, and they are usable
    // only while the engine and the component they point at exist.
    GameObject* piece = nullptr;
    MapLineConfig* config = nullptr;
    LineRenderer* line = nullptr;
};

// Point i is (0, i, 2i), so a point's height tells which index it came from, and x stays 0 to keep
// the line in the y-z plane. For n = 0 the list is empty.
std::vector<Vector3> Ramp(int n) {
    std::vector<Vector3> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(0, static_cast<float>(i), static_cast<float>(2 * i));
    return pts;
}
} // namespace

TEST(OrnVector3SlerpTest, TurnsTheChosenWayRound) {
    struct Case {
        // Values outside 0..1 are clamped: -1 must give the start vector and 2 the end vector.
        float t;
        bool clockwise;
        Vector3 expected;
    } cases[] = {
        {0.5f, true, {0, 0.70710678f, 0.70710678f}},    // the 90 degree turn, halfway
        {0.5f, false, {0, -0.70710678f, -0.70710678f}}, // 135 degrees the other way round
        {0.0f, false, {0, 1, 0}},
        {-1.0f, true, {0, 1, 0}},
        {1.0f, false, {0, 0, 1}},
        {2.0f, true, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " clockwise " << c.clockwise);
        // From +y to +z the clockwise turn is +90 degrees, so t = 0.5 stops at 45. The other sense
        // covers -270 degrees, and half of that is -135, where both cosine and sine are -0.7071.
        const Vector3 v = OrnVector3Slerp::Slerp(Vector3(0, 1, 0), Vector3(0, 0, 1), c.t, c.clockwise);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
    }
    // The length moves linearly between the two lengths.
    EXPECT_NEAR(OrnVector3Slerp::Slerp(Vector3(0, 2, 0), Vector3(0, 0, 4), 0.25f, true).magnitude(), 2.5f,
                1e-5f);
    // Opposite vectors turn the positive way about +x whichever sense is asked for.
    for (bool cw : {true, false}) {
        // Half of the 180 degree turn about +x takes +y to +z, hence z = 1. A turn in the negative
        // sense would give z = -1.
        const Vector3 v = OrnVector3Slerp::Slerp(Vector3(0, 1, 0), Vector3(0, -1, 0), 0.5f, cw);
        EXPECT_NEAR(v.z, 1.0f, 1e-5f) << cw;
    }
}

TEST(OrnVector3SlerpTest, AnglesAndRotation) {
    EXPECT_NEAR(OrnVector3Slerp::SAngle(Vector3(0, 1, 0), Vector3(0, 0, 1), true), 90.0f, 1e-4f);
    // The long way is the short angle less a full turn: 90 - 360 = -270. With the vectors swapped,
    // the same flag gives the short +90 instead.
    EXPECT_NEAR(OrnVector3Slerp::SAngle(Vector3(0, 1, 0), Vector3(0, 0, 1), false), -270.0f, 1e-4f);
    EXPECT_NEAR(OrnVector3Slerp::SAngle(Vector3(0, 0, 1), Vector3(0, 1, 0), false), 90.0f, 1e-4f);
    // Right-handed about the axis: +y turns onto +z about +x.
    const Vector3 r = OrnVector3Slerp::RotateTo(Vector3(0, 1, 0), Vector3(), 90, Vector3(1, 0, 0));
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, 1.0f, 1e-6f);
    const Vector4 v4 = OrnVector3Slerp::ToVector4(Vector3(1, 2, 3));
    EXPECT_EQ(v4.w, 0.0f);
    EXPECT_EQ(v4.z, 3.0f);
    // SignedAngle takes no sense flag: swapping the vectors flips the sign, and parallel vectors
    // of different length give 0.
    EXPECT_NEAR(MapLineConfig::SignedAngle(Vector3(0, 1, 0), Vector3(0, 0, 1)), 90.0f, 1e-4f);
    EXPECT_NEAR(MapLineConfig::SignedAngle(Vector3(0, 0, 1), Vector3(0, 1, 0)), -90.0f, 1e-4f);
    EXPECT_NEAR(MapLineConfig::SignedAngle(Vector3(0, 0, 1), Vector3(0, 0, 2)), 0.0f, 1e-4f);
}

TEST_F(LineConfigTest, ResetGivesTwoPointsFiveApartAlongZ) {
    // The starting lines are empty, shorter than two points and longer than two, so the reset has
    // to both grow and shrink the list.
    for (int n : {0, 1, 7}) {
        line->positions = Ramp(n);
        // All three flags start out true, otherwise the check that the reset clears them would
        // prove nothing.
        config->editorCircle = config->points_clockwise = config->center_clockwise = true;
        config->ResetLine();
        ASSERT_EQ(line->positions.size(), 2u) << n;
        ExpectNear(line->positions[0], Vector3(0, 0, 0));
        ExpectNear(line->positions[1], Vector3(0, 0, 5));
        EXPECT_FALSE(config->editorCircle || config->points_clockwise || config->center_clockwise);
    }
}

TEST_F(LineConfigTest, ScaleWithAndWithoutTheObjectPosition) {
    for (bool withObject : {true, false}) {
        // Line and position are set again on each pass, because the command changes them in place
        // and a second scaling would compound the first.
        line->positions = Ramp(3);
        piece->transform()->SetLocalPosition(Vector3(1, 2, 3));
        config->positionScale = 2;
        config->scaleObjPos = withObject;
        config->isEnableScale = true;
        // Without this the success message of the first pass would satisfy the check in the
        // second.
        Debug::ClearLines();
        config->ApplyScale();
        // Point 2 of the ramp is (0, 2, 4), doubled to (0, 4, 8). The points scale in both passes;
        // scaleObjPos decides only whether the object's position is scaled too.
        ExpectNear(line->positions[2], Vector3(0, 4, 8));
        ExpectNear(piece->transform()->localPosition(), withObject ? Vector3(2, 4, 6) : Vector3(1, 2, 3));
        // A command that succeeds switches itself off, so it has to be armed again for another
        // run.
        EXPECT_FALSE(config->isEnableScale);
        EXPECT_TRUE(Debug::HasLine("应用成功::Road0"));
    }
}

TEST_F(LineConfigTest, MoveShiftsEveryPoint) {
    line->positions = Ramp(3);
    config->positionMove = Vector3(0, 1, -1);
    config->isEnableMove = true;
    config->ApplyMove();
    ExpectNear(line->positions[0], Vector3(0, 1, -1));
    // Point 2 is (0, 2, 4), and adding (0, 1, -1) gives (0, 3, 3).
    ExpectNear(line->positions[2], Vector3(0, 3, 3));
    EXPECT_FALSE(config->isEnableMove);
}

TEST_F(LineConfigTest, CopyInsertsTheRunBeforeTheTarget) {
    struct Case {
        // The run from..to includes both ends, and at is the index it is inserted before, so at =
        // 5 on a five point line appends. In the last case the insertion point lies inside the run
        // itself: the result is right only if the run is taken from the points as they were before
        // the insertion.
        int from, to, at;
        std::vector<float> ys; // heights of the resulting points (a ramp's index)
    } cases[] = {
        {3, 3, 0, {3, 0, 1, 2, 3, 4}}, // a duplicate of point 3 at the front
        {1, 2, 5, {0, 1, 2, 3, 4, 1, 2}},
        {0, 4, 2, {0, 1, 0, 1, 2, 3, 4, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        line->positions = Ramp(5);
        config->copyFrom = c.from;
        config->copyTo = c.to;
        config->copyAt = c.at;
        config->isEnableCopy = true;
        ASSERT_TRUE(config->ApplyCopy());
        ASSERT_EQ(line->positions.size(), c.ys.size());
        for (size_t i = 0; i < c.ys.size(); ++i)
            ExpectNear(line->positions[i], Vector3(0, c.ys[i], 2 * c.ys[i]));
        EXPECT_FALSE(config->isEnableCopy);
    }
}

TEST_F(LineConfigTest, CopyOutsideTheLineIsRefusedAndChangesNothing) {
    struct Case {
        // With five points the valid indices for from and to are 0..4, while at may also be 5,
        // which is why 6 is the first value refused there. In the last case both ends are out of
        // range and the message must name copyFrom.
        int from, to, at;
        const char* names;
    } cases[] = {
        {-1, 2, 0, "copyFrom -1"}, {0, 5, 0, "copyTo 5"},   {3, 1, 0, "comes after"},
        {0, 1, 6, "copyAt 6"},     {0, 1, -1, "copyAt -1"}, {5, 5, 0, "copyFrom 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        line->positions = Ramp(5);
        config->copyFrom = c.from;
        config->copyTo = c.to;
        config->copyAt = c.at;
        config->isEnableCopy = true;
        Debug::ClearLines();
        EXPECT_FALSE(config->ApplyCopy());
        EXPECT_EQ(line->positions, Ramp(5));
        // A refused copy leaves its switch on, unlike a successful one, which clears it.
        EXPECT_TRUE(config->isEnableCopy);
        // The reason can be asked for again after the refusal, and it must match the text that
        // went to the log.
        EXPECT_NE(config->CopyRangeError().find(c.names), std::string::npos) << config->CopyRangeError();
        EXPECT_TRUE(Debug::HasLineContaining("copy refused on Road0: " + config->CopyRangeError()));
        EXPECT_FALSE(Debug::HasLineContaining("应用成功"));
    }
}

TEST_F(LineConfigTest, CommandsWithoutALineSayNotATarget) {
    line->positions = Ramp(3);
    // The component is gone as soon as this returns, so the fixture's line pointer must not be
    // dereferenced in the rest of the test.
    DestroyImmediate(line);
    ASSERT_EQ(piece->GetComponent<LineRenderer>(), nullptr);
    config->isEnableScale = config->isEnableMove = config->isEnableCopy = config->editorCircle = true;
    config->positionScale = 2;
    Debug::ClearLines();
    config->ApplyScale();
    config->ApplyMove();
    EXPECT_FALSE(config->ApplyCopy());
    config->ApplyCircle();
    int notTarget = 0;
    // The comparison yields 0 or 1, so the sum counts exact matches: one line from each of the
    // four commands.
    for (const std::string& l : Debug::Lines())
        notTarget += l == "非目标对象~~";
    EXPECT_EQ(notTarget, 4);
    EXPECT_TRUE(config->isEnableScale && config->isEnableMove && config->isEnableCopy &&
                config->editorCircle);
    EXPECT_EQ(piece->transform()->localPosition(), Vector3());
}

TEST_F(LineConfigTest, SmallRadiusIsRaisedToHalfTheChord) {
    // The chord runs from point 0 to point 1 and is 4 long. A circle of radius 0.5 cannot reach
    // both ends; the smallest that can has radius 2. The third point lies outside the chosen
    // segment.
    line->positions = {Vector3(0, 0, 0), Vector3(0, 0, 4), Vector3(0, 0, 9)};
    config->editorCircle = true;
    config->circleRaidus = 0.5f;
    config->circleFrom = 0;
    config->circlePoint = 1;
    config->points_clockwise = true;
    // Passing the piece marks it as the selected object. Drawing the preview also writes the
    // corrected radius back to the field and fills circlePoints.
    Gizmos::Collect(piece);
    EXPECT_FLOAT_EQ(config->circleRaidus, 2.0f);
    // The centre sits on the chord's middle: the arc is a half circle through its top or bottom.
    ASSERT_EQ(config->circlePoints.size(), 1u);
    ExpectNear(config->circlePoints[0], Vector3(0, 2, 2)); // clockwise on screen: over the top
    const auto& rec = Gizmos::records();
    ASSERT_GE(rec.size(), 5u);
    EXPECT_EQ(rec[0].shape, GizmoShape::Sphere);
    EXPECT_EQ(rec[0].color, Color::blue);
    ExpectNear(rec[0].a, Vector3(0, 0, 2));
    EXPECT_EQ(rec[3].shape, GizmoShape::WireSphere);
    EXPECT_EQ(rec[3].color, Color::green);
    EXPECT_FLOAT_EQ(rec[3].radius, 2.0f);
    // Only while the object is selected and the preview is on.
    config->circlePoints.clear();
    Gizmos::Collect(nullptr);
    EXPECT_TRUE(config->circlePoints.empty());
    config->editorCircle = false;
    Gizmos::Collect(piece);
    EXPECT_TRUE(config->circlePoints.empty());
}

TEST_F(LineConfigTest, ArcPointsAtEvenFractionsOfTheTurn) {
    // Radius 2.5 over a chord of 4: the centre lies 1.5 above (centre not clockwise) the chord.
    const Vector3 centre(0, 1.5f, 2);
    for (int count : {10, 0}) {
        line->positions = {Vector3(0, 0, 0), Vector3(0, 0, 4)};
        config->editorCircle = true;
        config->circleRaidus = 2.5f;
        config->circlePoint = count;
        config->PreviewCircle();
        ASSERT_EQ(config->circlePoints.size(), static_cast<size_t>(count));
        const Vector3 from = Vector3(0, 0, 0) - centre;
        // The two radii are (0, -1.5, -2) and (0, -1.5, 2), about 106.3 degrees apart.
        const float total = Vector3::Angle(from, Vector3(0, 0, 4) - centre);
        for (int i = 0; i < count; ++i) {
            const Vector3 p = config->circlePoints[static_cast<size_t>(i)];
            EXPECT_NEAR((p - centre).magnitude(), 2.5f, 1e-4f);
            // Ten inner points split the turn into eleven equal steps of about 9.7 degrees. The
            // chord's own ends are not in the list, so the first point sits at 1/11 and the last
            // at 10/11.
            EXPECT_NEAR(Vector3::Angle(from, p - centre), total * static_cast<float>(i + 1) / 11.0f, 1e-2f);
            EXPECT_LT(p.y, 0.0f); // the shorter arc, below the centre
        }
        config->ApplyCircle();
        // The arc points go in between the two ends, which both stay. With a count of 0 the line
        // keeps its two points, yet the command still finishes and turns the preview off.
        EXPECT_EQ(line->positions.size(), 2u + static_cast<size_t>(count));
        EXPECT_FALSE(config->editorCircle);
        if (count > 0) {
            ExpectNear(line->positions[1], config->circlePoints[0]);
            ExpectNear(line->positions.back(), Vector3(0, 0, 4));
        }
    }
}

TEST_F(LineConfigTest, TurningSenseAndCentreSidePickTheArc) {
    struct Case {
        bool centreClockwise, pointsClockwise;
        // The middle lies one radius from the centre along y: a centre at 1.5 gives -1 or 4, and a
        // centre at -1.5 gives 1 or -4.
        float midY; // the arc's middle point
    } cases[] = {
        {false, false, -1.0f}, // centre above, shorter arc under it
        {false, true, 4.0f},   // centre above, longer arc over the top
        {true, true, 1.0f},    // centre below, shorter arc
        {true, false, -4.0f},  // centre below, longer arc
    };
    for (const Case& c : cases) {
        line->positions = {Vector3(0, 0, 0), Vector3(0, 0, 4)};
        config->circleRaidus = 2.5f;
        config->circlePoint = 1;
        config->center_clockwise = c.centreClockwise;
        config->points_clockwise = c.pointsClockwise;
        config->PreviewCircle();
        ASSERT_EQ(config->circlePoints.size(), 1u);
        EXPECT_NEAR(config->circlePoints[0].y, c.midY, 1e-3f) << c.centreClockwise << c.pointsClockwise;
    }
    // The offset moves the arc's centre but never off the y-z plane; circleFrom is clamped.
    line->positions = Ramp(3);
    // A three point line has segments starting at 0 and 1, so 9 is brought down to 1. The clamped
    // index and the zeroed x offset are both written back to the fields.
    config->circleFrom = 9;
    config->centerOffSet = Vector3(5, 0, 0);
    config->PreviewCircle();
    EXPECT_EQ(config->circleFrom, 1);
    EXPECT_EQ(config->centerOffSet.x, 0.0f);
}
