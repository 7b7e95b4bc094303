// The track mesh builder: faces, corners, normals and texture coordinates of the box strip.

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "race/DrawCube.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Builds track pieces from short lists of points and checks the resulting mesh against corners and
// normals worked out by hand. Each test gets a fresh engine and one DrawCube on an object named
// "piece", calls BuildFromPoints, then reads the mesh, the stored quads and the log lines. Log
// echo is off while a test runs and is turned back on in TearDown, because the setting is shared
// beyond the fixture.
class TrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        EngineOptions o;
        o.openLogFile = false;
        engine = std::make_unique<Engine>(o);
        cube = GameObject::Create("piece")->AddComponent<DrawCube>();
    }
    void TearDown() override { Debug::SetEchoToStderr(true); }
    static void ExpectNear(const Vector3& a, const Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
    std::unique_ptr<Engine> engine;
    // Not owned here: the component belongs to the object created in SetUp, after the engine.
    DrawCube* cube = nullptr;
};
} // namespace

TEST_F(TrackTest, TwoPointsAlongZMakeABoxOfSixFaces) {
    ASSERT_TRUE(cube->BuildFromPoints({Vector3(0, 0, 0), Vector3(0, 0, 4)}));
    const Mesh& m = *cube->mesh();
    // Faces share no vertices, so each keeps its own flat normal: 6 faces x 4 corners = 24
    // vertices, and 6 x 2 triangles x 3 = 36 indices.
    EXPECT_EQ(m.vertices.size(), 24u);
    EXPECT_EQ(m.triangles.size(), 36u);
    EXPECT_EQ(cube->allQuads.size(), 6u);         // 2 + 4 (n - 1)
    // Face k starts at vertex 4k, so stepping the index by 4 reads one normal per face.
    ExpectNear(m.normals[0], Vector3(0, 0, -1));  // the first cap faces back along the line
    ExpectNear(m.normals[4], Vector3(0, 0, 1));   // the last cap forward
    ExpectNear(m.normals[8], Vector3(0, 1, 0));   // top
    ExpectNear(m.normals[12], Vector3(-1, 0, 0)); // left
    ExpectNear(m.normals[16], Vector3(1, 0, 0));  // right
    ExpectNear(m.normals[20], Vector3(0, -1, 0)); // bottom
    // The cross-section corners in their order: bottom-left, top-left, top-right, bottom-right.
    ExpectNear(cube->frontQuads.Vertex_0, Vector3(-0.5f, -0.5f, 0));
    ExpectNear(cube->frontQuads.Vertex_1, Vector3(-0.5f, 0.5f, 0));
    ExpectNear(cube->frontQuads.Vertex_2, Vector3(0.5f, 0.5f, 0));
    ExpectNear(cube->frontQuads.Vertex_3, Vector3(0.5f, -0.5f, 0));
    // The last cap reversed, so it faces outward too.
    ExpectNear(cube->backQuads.Vertex_0, Vector3(0.5f, -0.5f, 4));
    ExpectNear(cube->backQuads.Vertex_3, Vector3(-0.5f, -0.5f, 4));
    // Both triangles share the diagonal 0-2. Edge 0->1 crossed with edge 0->2 points to -z, which
    // agrees with normals[0].
    EXPECT_EQ(std::vector<int>(m.triangles.begin(), m.triangles.begin() + 6),
              (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

TEST_F(TrackTest, EveryFaceShowsTheWholeTextureWhateverItsLength) {
    // The two segments are about 30.02 and 1.41 long, so coordinates scaled by length would differ
    // between them.
    ASSERT_TRUE(cube->BuildFromPoints({Vector3(0, 0, 0), Vector3(0, 1, 30), Vector3(0, 0, 31)}));
    const Mesh& m = *cube->mesh();
    ASSERT_EQ(m.uv.size() % 4, 0u);
    for (size_t i = 0; i < m.uv.size(); i += 4) {
        EXPECT_EQ(m.uv[i], Vector2(0, 0));
        EXPECT_EQ(m.uv[i + 1], Vector2(0, 1));
        EXPECT_EQ(m.uv[i + 2], Vector2(1, 1));
        EXPECT_EQ(m.uv[i + 3], Vector2(1, 0));
    }
}

TEST_F(TrackTest, ABentLineTurnsTheMiddleSectionAlongTheChord) {
    const Vector3 p0(0, 0, 0), p1(0, 0, 10), p2(0, 10, 20);
    ASSERT_TRUE(cube->BuildFromPoints({p0, p1, p2}));
    ASSERT_EQ(cube->listQuads.size(), 3u);
    // Three points give 2 + 4 x 2 = 10 faces: two caps and four sides for each segment.
    EXPECT_EQ(cube->allQuads.size(), 10u);
    auto facing = [](const QuadVertex& q) {
        // The section's normal: across (0 -> 3) times up (0 -> 1).
        return Vector3::Cross(q.Vertex_3 - q.Vertex_0, q.Vertex_1 - q.Vertex_0).normalized();
    };
    ExpectNear(facing(cube->listQuads[0]), (p1 - p0).normalized());
    // The middle section follows its neighbours: (0, 10, 20) normalizes to about (0, 0.447,
    // 0.894), logged below to one decimal. End sections have one neighbour and use their own
    // segment.
    ExpectNear(facing(cube->listQuads[1]), (p2 - p0).normalized());
    ExpectNear(facing(cube->listQuads[2]), (p2 - p1).normalized());
    EXPECT_TRUE(Debug::HasLine("1:(0.0, 0.4, 0.9)"));
}

TEST_F(TrackTest, RepeatedPointsAreSkippedAndTooShortLinesBuildNothing) {
    // Four points hold two distinct positions, so one segment remains. A repeated point would add
    // a zero-length segment with no direction, hence the finite check on every vertex.
    ASSERT_TRUE(
        cube->BuildFromPoints({Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 5), Vector3(0, 0, 5)}));
    EXPECT_EQ(cube->skippedDuplicates(), 2);
    EXPECT_EQ(cube->lenghVectors.size(), 2u);
    for (const Vector3& v : cube->mesh()->vertices)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_TRUE(Debug::HasLine("piece: skipped 2 repeated track point(s)"));

    Debug::ClearLines();
    // Dropping the repeat leaves one point, below the minimum of two. The failed build also leaves
    // no mesh, although the previous build on this component had made one.
    EXPECT_FALSE(cube->BuildFromPoints({Vector3(1, 2, 3), Vector3(1, 2, 3)}));
    EXPECT_EQ(cube->mesh(), nullptr);
    EXPECT_TRUE(Debug::HasLine("长度不够,至少要2个"));
    EXPECT_FALSE(cube->BuildFromPoints({}));
}

TEST_F(TrackTest, PointsAreTakenIntoThePiecesOwnSpace) {
    cube->transform()->SetPosition(Vector3(0, 5, 100));
    // Subtracting the piece's position (0, 5, 100) gives a line from (0, 0, 0) to (0, 0, 4), so
    // the corners match those of a piece at the origin.
    ASSERT_TRUE(cube->BuildFromPoints({Vector3(0, 5, 100), Vector3(0, 5, 104)}));
    ExpectNear(cube->frontQuads.Vertex_1, Vector3(-0.5f, 0.5f, 0));
    ExpectNear(cube->backQuads.Vertex_0, Vector3(0.5f, -0.5f, 4));
}
